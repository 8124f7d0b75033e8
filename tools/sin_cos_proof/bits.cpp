/*
 * Builds Z3 expressions for the integer steps and, as a side effect, gathers what a proof needs
 * besides them. Each shift adds a bound on its amount to one list, guarded by the branch
 * conditions then on the path stack, and each 64 by 64 bit product adds its range to another.
 * Context, stack and lists belong to the thread, so an expression must be built and used on the
 * same one.
 */
#include "bits.h"

#include <limits>

namespace sin_cos_proof {

// One context a thread: the proofs run their cases in parallel.
z3::context& z3_context() {
  thread_local z3::context context;
  return context;
}

// Bits of the value above `width` are dropped, so a negative number cast to u128 becomes its two's
// complement form.
Bits Bits::constant(u128 value, unsigned width) {
  z3::context& c = z3_context();
  const z3::expr high = c.bv_val(static_cast<std::uint64_t>(value >> 64), 64);
  const z3::expr low = c.bv_val(static_cast<std::uint64_t>(value), 64);
  const z3::expr both = z3::concat(high, low);
  if (width <= 128) return Bits(both.extract(width - 1, 0));
  return Bits(z3::zext(both, width - 128));
}

// Z3 identifies a variable by name and sort: the same name and width give the same variable again.
Bits Bits::variable(const std::string& name, unsigned width) {
  return Bits(z3_context().bv_const(name.c_str(), width));
}

Bits Bits::extended(unsigned w) const {
  return w > width() ? Bits(z3::zext(e_, w - width())) : *this;
}

Bits Bits::truncated(unsigned w) const {
  return w < width() ? Bits(e_.extract(w - 1, 0)) : *this;
}

Pair common(const Bits& a, const Bits& b) {
  const unsigned w = std::max(a.width(), b.width());
  return {a.extended(w), b.extended(w)};
}

std::vector<Bool>& shift_obligations() {
  thread_local std::vector<Bool> all;
  return all;
}

std::vector<Bool>& product_facts() {
  thread_local std::vector<Bool> all;
  return all;
}

namespace {

std::vector<Bool>& path() {
  thread_local std::vector<Bool> all;
  return all;
}

}  // namespace

void push_path(const Bool& condition) {
  path().push_back(condition);
}

void pop_path() {
  path().pop_back();
}

// The path's conditions imply the obligation. With an empty path it stands as it is; `false` as
// the obligation demands that the path cannot be taken.
Bool on_path(const Bool& obligation) {
  Bool taken = true;
  for (const Bool& c : path())
    taken = taken && c;
  return !taken || obligation;
}

namespace {

Bits amount_as(const Bits& amount, const Bits& like) {
  // Recorded on the amount at its own width, before the cut below: 2^64 in 128 bits would become 0
  // for a 64-bit operand.
  shift_obligations().push_back(on_path(amount < like.width()));
  return amount.width() == like.width()
             ? amount
             : amount.extended(std::max(amount.width(), like.width())).truncated(like.width());
}

}  // namespace

Bits operator<<(const Bits& x, const Bits& amount) {
  return Bits(z3::shl(x.expr(), amount_as(amount, x).expr()));
}

Bits operator>>(const Bits& x, const Bits& amount) {
  return Bits(z3::lshr(x.expr(), amount_as(amount, x).expr()));
}

// A negative amount reads as a huge unsigned one, -1 as 2^64 - 1, and so fails the bound.
Bits operator<<(const Bits& x, const Int& amount) {
  return x << amount.bits();
}

Bits operator>>(const Bits& x, const Int& amount) {
  return x >> amount.bits();
}

Bits operator<<(const Bits& x, int amount) {
  // Checked before the conversion, which could hide a bad amount: a negative one is replaced by 0,
  // and 16 wraps to 0 at a width of 4.
  if (amount < 0 || static_cast<unsigned>(amount) >= x.width()) {
    shift_obligations().push_back(on_path(false));
  }
  return x << Bits::constant(static_cast<u128>(amount < 0 ? 0 : amount), x.width());
}

Bits operator>>(const Bits& x, int amount) {
  if (amount < 0 || static_cast<unsigned>(amount) >= x.width()) {
    shift_obligations().push_back(on_path(false));
  }
  return x >> Bits::constant(static_cast<u128>(amount < 0 ? 0 : amount), x.width());
}

Bits BitsIntegers::high_half(const Bits& x) {
  const Bits wide = x.extended(128);
  return Bits(wide.expr().extract(127, 64));
}

Bits BitsIntegers::product(const Bits& a, const Bits& b) {
  z3::context& c = z3_context();
  // Declared after the context is fetched, so that the context is destroyed later than this handle
  // into it. To the solver, equal operands in the same order give equal products; swapped operands
  // are unrelated.
  thread_local const z3::func_decl mul =
      c.function("product64", c.bv_sort(64), c.bv_sort(64), c.bv_sort(128));
  const Bits p(mul(a.truncated(64).extended(64).expr(), b.truncated(64).extended(64).expr()));
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  product_facts().push_back(p <= (~u128{0} - (u128{1} << 65) + 2));
  return p;
}

Signed BitsIntegers::signed_product(const Bits& a, const Bits& b) {
  z3::context& c = z3_context();
  thread_local const z3::func_decl mul =
      c.function("signed_product64", c.bv_sort(64), c.bv_sort(64), c.bv_sort(128));
  // The operands go in unadapted: both must already be 64 bits wide.
  const z3::expr p = mul(a.expr(), b.expr());
  // -2^63 (2^64 - 1) <= a b <= (2^63 - 1)(2^64 - 1).
  const z3::expr low = z3::sext(c.bv_val(std::numeric_limits<std::int64_t>::min(), 64), 64) *
                       z3::zext(c.bv_val(~std::uint64_t{0}, 64), 64);
  const z3::expr high = z3::zext(c.bv_val(std::numeric_limits<std::int64_t>::max(), 64), 64) *
                        z3::zext(c.bv_val(~std::uint64_t{0}, 64), 64);
  product_facts().push_back(Bool(z3::sle(low, p) && z3::sle(p, high)));
  return {p};
}

// Zero gives 64. For 5, bit 0 selects 63 and bit 2 then overrides it with 61.
Bits BitsIntegers::leading_zeros(const Bits& x) {
  const Bits v = x.truncated(64).extended(64);
  Bits count = Bits::constant(64, 64);
  for (unsigned bit = 0; bit < 64; ++bit) {  // the highest set bit decides, so it comes last
    count = select(Bool(v.expr().extract(bit, bit) == z3_context().bv_val(1, 1)),
                   Bits::constant(63 - bit, 64), count);
  }
  return count;
}

Bits BitsIntegers::from_condition(const Bool& c) {
  return select(c, Bits::constant(1, 64), Bits::constant(0, 64));
}

Bits BitsIntegers::select(const Bool& c, const Bits& a, const Bits& b) {
  const Pair p = common(a, b);
  return Bits(z3::ite(c.expr(), p.a.expr(), p.b.expr()));
}

}  // namespace sin_cos_proof

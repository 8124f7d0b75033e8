// Unsigned integers as Z3 bit vectors, for running the kernel's integer steps symbolically
// (integer_proofs.cpp). Bits behaves as the C++ unsigned types do: the narrower operand of a
// binary operation is zero-extended, constants take the width of the other operand, arithmetic
// wraps around, and comparisons give a Bool. BitsIntegers is the integer vocabulary of the
// kernel's templates (src/real/sin_cos_stages.h) over them; its 64 by 64 bit product is an
// uninterpreted function known only to be at most (2^64 - 1)^2, so that a proof about products
// rests on how the code combines them and never on a multiplier's bits.
#pragma once

#include <z3++.h>

#include <cstdint>
#include <string>
#include <vector>

#include "real/wide.h"

namespace sin_cos_proof {

using kestrum::real::u128;

z3::context& z3_context();

class Bool {
 public:
  explicit Bool(z3::expr e) : e_(e) {}
  Bool(bool b) : e_(z3_context().bool_val(b)) {}  // NOLINT: as C++ converts
  const z3::expr& expr() const { return e_; }
  friend Bool operator!(const Bool& a) { return Bool(!a.e_); }
  friend Bool operator&&(const Bool& a, const Bool& b) { return Bool(a.e_ && b.e_); }
  friend Bool operator||(const Bool& a, const Bool& b) { return Bool(a.e_ || b.e_); }
  friend Bool operator==(const Bool& a, const Bool& b) { return Bool(a.e_ == b.e_); }
  friend Bool operator!=(const Bool& a, const Bool& b) { return Bool(a.e_ != b.e_); }

 private:
  z3::expr e_;
};

class Bits {
 public:
  Bits(z3::expr e) : e_(e) {}  // NOLINT
  static Bits constant(u128 value, unsigned width);
  static Bits variable(const std::string& name, unsigned width);

  unsigned width() const { return e_.get_sort().bv_size(); }
  const z3::expr& expr() const { return e_; }
  Bits extended(unsigned width) const;   // zero-extended (or kept) to `width`
  Bits truncated(unsigned width) const;  // the low `width` bits

 private:
  z3::expr e_;
};

// A signed integer (C++ int) as a 64-bit vector: the exponents of the reduction's fractions.
class Int {
 public:
  Int(const Bits& b) : e_(b.truncated(64).extended(64).expr()) {}  // NOLINT: reinterpreted
  static Int constant(long long value) {
    return Int(Bits::constant(static_cast<u128>(static_cast<kestrum::real::i128>(value)), 64));
  }
  const z3::expr& expr() const { return e_; }
  Bits bits() const { return Bits(e_); }
  friend Int operator-(const Int& a) { return Int(Bits(-a.e_)); }
  friend Int operator+(const Int& a, const Int& b) { return Int(Bits(a.e_ + b.e_)); }
  friend Int operator-(const Int& a, const Int& b) { return Int(Bits(a.e_ - b.e_)); }
  friend Int operator+(const Int& a, long long b) { return a + constant(b); }
  friend Int operator-(const Int& a, long long b) { return a - constant(b); }
  friend Bool operator<(const Int& a, const Int& b) { return Bool(a.e_ < b.e_); }
  friend Bool operator<=(const Int& a, const Int& b) { return Bool(a.e_ <= b.e_); }
  friend Bool operator>(const Int& a, const Int& b) { return Bool(a.e_ > b.e_); }
  friend Bool operator>=(const Int& a, const Int& b) { return Bool(a.e_ >= b.e_); }
  friend Bool operator==(const Int& a, const Int& b) { return Bool(a.e_ == b.e_); }
  friend Bool operator!=(const Int& a, const Int& b) { return Bool(a.e_ != b.e_); }
  friend Bool operator<(const Int& a, long long b) { return a < constant(b); }
  friend Bool operator<=(const Int& a, long long b) { return a <= constant(b); }
  friend Bool operator>(const Int& a, long long b) { return a > constant(b); }
  friend Bool operator>=(const Int& a, long long b) { return a >= constant(b); }
  friend Bool operator==(const Int& a, long long b) { return a == constant(b); }
  friend Bool operator!=(const Int& a, long long b) { return a != constant(b); }

 private:
  z3::expr e_;
};

// The pair of operands at a common width, constants adapted.
struct Pair {
  Bits a, b;
};
Pair common(const Bits& a, const Bits& b);

template <typename T>
concept Integral = std::is_integral_v<T> || std::is_same_v<T, u128>;

template <Integral T>
Bits as_bits(T value, const Bits& like) {
  return Bits::constant(static_cast<u128>(value), like.width());
}

#define SIN_COS_PROOF_BINARY(op, make)                    \
  inline Bits operator op(const Bits& x, const Bits& y) { \
    const Pair p = common(x, y);                          \
    return make;                                          \
  }                                                       \
  template <Integral T>                                   \
  Bits operator op(const Bits& x, T y) {                  \
    return x op as_bits(y, x);                            \
  }                                                       \
  template <Integral T>                                   \
  Bits operator op(T x, const Bits& y) {                  \
    return as_bits(x, y) op y;                            \
  }

SIN_COS_PROOF_BINARY(+, Bits(p.a.expr() + p.b.expr()))
SIN_COS_PROOF_BINARY(-, Bits(p.a.expr() - p.b.expr()))
SIN_COS_PROOF_BINARY(*, Bits(p.a.expr() * p.b.expr()))
SIN_COS_PROOF_BINARY(&, Bits(p.a.expr() & p.b.expr()))
SIN_COS_PROOF_BINARY(|, Bits(p.a.expr() | p.b.expr()))
SIN_COS_PROOF_BINARY(^, Bits(p.a.expr() ^ p.b.expr()))
#undef SIN_COS_PROOF_BINARY

// Shifts keep the width of the left operand; a shift by the width or more gives 0, which C++
// leaves undefined: the proofs require every shift amount to be below the width (see
// shift_obligations).
Bits operator<<(const Bits& x, const Bits& amount);
Bits operator>>(const Bits& x, const Bits& amount);
Bits operator<<(const Bits& x, int amount);
Bits operator>>(const Bits& x, int amount);
Bits operator<<(const Bits& x, const Int& amount);
Bits operator>>(const Bits& x, const Int& amount);
inline Bits operator-(const Bits& x) {
  return Bits(-x.expr());
}

#define SIN_COS_PROOF_COMPARE(op, make)                   \
  inline Bool operator op(const Bits& x, const Bits& y) { \
    const Pair p = common(x, y);                          \
    return Bool(make);                                    \
  }                                                       \
  template <Integral T>                                   \
  Bool operator op(const Bits& x, T y) {                  \
    return x op as_bits(y, x);                            \
  }                                                       \
  template <Integral T>                                   \
  Bool operator op(T x, const Bits& y) {                  \
    return as_bits(x, y) op y;                            \
  }

SIN_COS_PROOF_COMPARE(==, p.a.expr() == p.b.expr())
SIN_COS_PROOF_COMPARE(!=, p.a.expr() != p.b.expr())
SIN_COS_PROOF_COMPARE(<, z3::ult(p.a.expr(), p.b.expr()))
SIN_COS_PROOF_COMPARE(<=, z3::ule(p.a.expr(), p.b.expr()))
SIN_COS_PROOF_COMPARE(>, z3::ugt(p.a.expr(), p.b.expr()))
SIN_COS_PROOF_COMPARE(>=, z3::uge(p.a.expr(), p.b.expr()))
#undef SIN_COS_PROOF_COMPARE

// Conditions every proof must also establish: shift amounts below their operand's width, each
// where the code that shifts runs (under the conditions of the choices around it).
std::vector<Bool>& shift_obligations();
void push_path(const Bool& condition);
void pop_path();
Bool on_path(const Bool& obligation);
// Facts the uninterpreted products satisfy, assumed by every proof.
std::vector<Bool>& product_facts();

// A two's complement value, whose >> is the arithmetic shift.
struct Signed {
  z3::expr e;
};
inline Signed operator>>(const Signed& x, int amount) {
  return {z3::ashr(x.e, z3_context().bv_val(amount, x.e.get_sort().bv_size()))};
}

struct BitsIntegers {
  using U64 = Bits;
  using S64 = Bits;
  using U128 = Bits;
  using Condition = Bool;
  using Int = sin_cos_proof::Int;
  static Int int_zero() { return Int::constant(0); }
  static Int int_constant(int x) { return Int::constant(x); }
  static Int select(const Bool& c, const Int& a, const Int& b) {
    return Int(select(c, a.bits(), b.bits()));
  }
  // Both run, each under its condition; the result is the one chosen.
  template <typename A, typename B>
  static auto choose(const Bool& c, A a, B b) {
    push_path(c);
    const auto x = a();
    pop_path();
    push_path(!c);
    const auto y = b();
    pop_path();
    return decltype(x){select(c, x.mantissa, y.mantissa), select(c, x.exponent, y.exponent)};
  }
  static Bits widen(const Bits& x) { return x.extended(128); }
  static Bits high_half(const Bits& x);
  static Bits low_half(const Bits& x) { return x.truncated(64); }
  static Bits product(const Bits& a, const Bits& b);  // 64 by 64 bits, uninterpreted
  // A signed 64-bit a by an unsigned 64-bit b, 128 bits, uninterpreted.
  static Signed signed_product(const Bits& a, const Bits& b);
  static Bits narrow_signed(const Signed& x) { return Bits(x.e.extract(63, 0)); }
  static Bits leading_zeros(const Bits& x);   // of a 64-bit value, as 64 bits
  static Bits from_condition(const Bool& c);  // 0 or 1, 64 bits
  static Bits select(const Bool& c, const Bits& a, const Bits& b);
  static Bits to_u64(const Bits& x) { return x.truncated(64).extended(64); }
  static Bits to_u64(int x) { return Bits::constant(static_cast<u128>(std::int64_t{x}), 64); }
  template <int kBits>
  static Bits zero() {
    return Bits::constant(0, kBits);
  }
};

}  // namespace sin_cos_proof

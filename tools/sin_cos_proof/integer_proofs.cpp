// Proofs, with Z3 over bit vectors, of the integer steps of the sine and cosine that Gappa takes
// as given or does not see: each step's own template (src/real) runs on symbolic bits (bits.h)
// and Z3 shows that for every input the code computes what its meaning says.
//
// - multiply_high: floor(a b / 2^128) for every a, b of 128 bits; the fast stage's high
//   product: floor(a z / 2^64) for every signed a and unsigned z of 64 bits;
// - the squares: floor(g^2 2^64) and floor(g^2 2^128) for every 64-bit mantissa, by cases on the
//   exponent of g (-127 to -1, and g = 0);
// - the accurate sine's jammed product: floor(m s / 2^64), bit 0 set where m s mod 2^64 != 0;
// - decided(): for every significand with its leading bit at 123 to 126, by cases on that bit,
//   a value it passes lies farther than 2^-kFastBandBits of itself from every midpoint between
//   two neighbouring reals (those of its binade and the nearest of the binades beside it), and
//   it refuses exactly the values in [m - b, m + b) around the midpoint m of their unit, with
//   b = 2^(p + 1 - kFastBandBits) for the leading bit p: its band, no narrower and no wider;
// - the rounding of a Wide (the jam into the high half, the normalisation, the binary64 jam and
//   the rounding of the bits to 40): the binary64 encoding of the real nearest to the
//   significand, ties to even, by cases on the sign, the exponent of every stage's result and
//   the leading bit. With the jam, that is also the rounding of every value strictly between the
//   even integers around an odd significand, since no midpoint lies there.
// Products are uninterpreted (bits.h): the proofs rest on the schoolbook sum of the partial
// products, never on a multiplier. Every shift amount is proved below its operand's width.
//
// Usage: integer_proofs; prints one line per proof, exits non-zero if one fails.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bits.h"
#include "encoding.h"
#include "round_pack.h"
#include "sin_cos_kernel.h"
#include "sin_cos_reduction.h"
#include "sin_cos_stages.h"

namespace {

using kestrum::real::Real;
using sin_cos_proof::Bits;
using sin_cos_proof::BitsIntegers;
using sin_cos_proof::Bool;
using sin_cos_proof::u128;

namespace detail = kestrum::real::detail;

std::atomic<bool> failed{false};
int threads = 10;

// Runs case(i) for every i in [0, n) on `threads` threads, each with its own Z3 context; true if
// every case holds.
template <typename Case>
bool every_case(int n, Case&& one_case) {
  std::atomic<int> next{0};
  std::atomic<bool> ok{true};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (int i; (i = next++) < n;) {
        if (!one_case(i)) ok = false;
      }
    });
  }
  for (auto& t : pool)
    t.join();
  return ok;
}

std::mutex output;

// Whether `claim` holds for every value of its variables, given `assumption` and the facts of
// the products; prints a counterexample otherwise. Clears the facts and obligations.
bool holds(const Bool& assumption, const Bool& claim, const std::string& what) {
  z3::solver solver(sin_cos_proof::z3_context());
  for (const Bool& fact : sin_cos_proof::product_facts())
    solver.add(fact.expr());
  Bool obligations = true;
  for (const Bool& o : sin_cos_proof::shift_obligations())
    obligations = obligations && o;
  solver.add(assumption.expr());
  solver.add(!(claim && obligations).expr());
  const z3::check_result result = solver.check();
  sin_cos_proof::product_facts().clear();
  sin_cos_proof::shift_obligations().clear();
  if (result == z3::unsat) return true;
  std::lock_guard lock(output);
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  if (result == z3::sat) {
    std::fprintf(stderr, "  counterexample: %s\n", solver.get_model().to_string().c_str());
  } else {
    std::fprintf(stderr, "  Z3 gave no answer\n");
  }
  failed = true;
  return false;
}

Bits bit_at(const Bits& x, unsigned bit) {
  return (x >> static_cast<int>(bit)) & 1;
}

// x has its leading bit at `bit`.
Bool leading_bit_at(const Bits& x, unsigned bit) {
  return (x >> static_cast<int>(bit)) == 1;
}

void prove_multiply_high() {
  const Bits a = Bits::variable("a", 128), b = Bits::variable("b", 128);
  const Bits code = detail::multiply_high_of<BitsIntegers>(a, b);
  using I = BitsIntegers;
  const Bits sum = (I::product(I::high_half(a), I::high_half(b)).extended(258) << 128) +
                   (I::product(I::low_half(a), I::high_half(b)).extended(258) << 64) +
                   (I::product(I::high_half(a), I::low_half(b)).extended(258) << 64) +
                   I::product(I::low_half(a), I::low_half(b)).extended(258);
  if (holds(true, code.extended(258) == (sum >> 128), "multiply_high is floor(a b / 2^128)")) {
    std::printf("multiply_high(a, b) = floor(a b / 2^128) for every a, b < 2^128\n");
  }
}

void prove_signed_high_product() {
  using I = BitsIntegers;
  const Bits a = Bits::variable("a", 64), z = Bits::variable("z", 64);
  const Bits code = detail::signed_high_product_of<I>(a, z);
  // q = floor(P / 2^64): q 2^64 <= P < (q + 1) 2^64, in 192 bits.
  const z3::expr p = z3::sext(I::signed_product(a, z).e, 64);
  const z3::expr q = z3::sext(code.expr(), 128);
  const z3::expr unit = sin_cos_proof::z3_context().bv_val(1, 192);
  const z3::expr scale = z3::shl(unit, sin_cos_proof::z3_context().bv_val(64, 192));
  if (holds(true, Bool(z3::sle(q * scale, p) && z3::slt(p, (q + unit) * scale)),
            "the fast stage's high product")) {
    std::printf(
        "fast high product: floor(a z / 2^64) for every signed a and unsigned z of 64 "
        "bits\n");
  }
}

void prove_squares() {
  using I = BitsIntegers;
  // Exponents -127 to -1, and g = 0.
  const bool ok = every_case(128, [](int i) {
    const int exponent = i - 127;
    if (exponent == 0) {
      // g = 0, the cosine's, is the Fraction {0, 0}.
      const Bits zero = Bits::constant(0, 64);
      return holds(true,
                   detail::square_of<I, 64>(zero, 0) == I::high_half(I::product(zero, zero)) &&
                       detail::square_of<I, 128>(zero, 0) == I::product(zero, zero),
                   "the squares of g = 0");
    }
    const Bits m = Bits::variable("m", 64);
    const Bits square = I::product(m, m).extended(512);
    // g^2 2^bits = m^2 2^(2 exponent - 128 + bits).
    const Bits fast = detail::square_of<I, 64>(m, exponent);
    const Bits accurate = detail::square_of<I, 128>(m, exponent);
    return holds(leading_bit_at(m, 63),
                 fast.extended(512) == (square >> (64 - 2 * exponent)) &&
                     accurate.extended(512) == (square >> (-2 * exponent)),
                 "the squares of g with exponent " + std::to_string(exponent));
  });
  if (ok) {
    std::printf("square: floor(g^2 2^64) and floor(g^2 2^128) for every g in (0, 1/4], and 0\n");
  }
}

void prove_jammed_product() {
  using I = BitsIntegers;
  const Bits m = Bits::variable("m", 64), s = Bits::variable("s", 128);
  const Bits code = detail::jammed_product_of<I>(m, s);
  const Bits product = (I::product(m, I::high_half(s)).extended(192) << 64) +
                       I::product(m, I::low_half(s)).extended(192);
  const Bits truncated = product >> 64;
  const Bits jam =
      I::select((product & ~std::uint64_t{0}) != 0, Bits::constant(1, 192), Bits::constant(0, 192));
  if (holds(true,
            code.extended(192) == (truncated | jam) && truncated < (Bits::constant(1, 192) << 128),
            "the jammed product")) {
    std::printf(
        "jammed product: floor(m s / 2^64), bit 0 set where m s mod 2^64 != 0, for every "
        "m < 2^64, s < 2^128\n");
  }
}

void prove_decided() {
  using I = BitsIntegers;
  bool ok = true;
  for (unsigned p = 123; p <= 126; ++p) {
    const Bits sig = Bits::variable("significand", 128);
    const Bits k = Bits::variable("k", 64);
    const Bits v = sig.extended(256);
    // The midpoints of the binade [2^p, 2^(p+1)): odd multiples of 2^(p-40); and the nearest
    // beside it, 2^p - 2^(p-41) and 2^(p+1) + 2^(p-39).
    const Bits odd = (k.extended(256) << 1) + 1;
    const Bits inside = odd << static_cast<int>(p - 40);
    const Bits below = (Bits::constant(1, 256) << static_cast<int>(p)) -
                       (Bits::constant(1, 256) << static_cast<int>(p - 41));
    const Bits above = (Bits::constant(1, 256) << static_cast<int>(p + 1)) +
                       (Bits::constant(1, 256) << static_cast<int>(p - 39));
    const auto near = [&](const Bits& midpoint) {
      const Bits distance = I::select(v >= midpoint, v - midpoint, midpoint - v);
      return (distance << detail::kFastBandBits) <= v;
    };
    const Bool passed = Bool(detail::decided_on<I>(sig).expr());
    ok &= holds(leading_bit_at(sig, p) && k < (std::uint64_t{1} << 41) && passed,
                !near(inside) && !near(below) && !near(above),
                "decided() with the leading bit at " + std::to_string(p));
    // And no more than that: it refuses exactly the values in [m - b, m + b) around the midpoint
    // m of their unit, b = 2^(p + 1 - kFastBandBits), within 2^-kFastBandBits to twice that of
    // themselves. Every other midpoint lies 2^(p-40) away or more, far beyond b.
    const Bits unit_floor = (v >> static_cast<int>(p - 39)) << static_cast<int>(p - 39);
    const Bits midpoint = unit_floor + (Bits::constant(1, 256) << static_cast<int>(p - 40));
    const Bits band = Bits::constant(1, 256) << static_cast<int>(p + 1 - detail::kFastBandBits);
    const Bool refused = v + band >= midpoint && v < midpoint + band;
    ok &= holds(leading_bit_at(sig, p), Bool(detail::decided_on<I>(sig).expr()) == !refused,
                "decided() refuses exactly its band, leading bit at " + std::to_string(p));
  }
  if (ok) {
    std::printf(
        "decided(): every value it passes lies more than 2^-%d of itself from every "
        "midpoint; it refuses exactly the values in [m - 2^(p-%d), m + 2^(p-%d)) around each "
        "midpoint m, p the leading bit\n",
        detail::kFastBandBits, detail::kFastBandBits - 1, detail::kFastBandBits - 1);
  }
}

void prove_rounding() {
  using I = BitsIntegers;
  // The Wide exponents of the stages: g's exponent (-127 to -1) + 4 or + 3, and 4 and 3; by
  // cases on them, the leading bit (123 to 126) and the sign.
  constexpr int kFirst = -124, kExponents = 4 - kFirst + 1;
  const int cases = kExponents * 4 * 2;
  const bool ok = every_case(cases, [](int i) {
    const int exponent = kFirst + i / 8;
    const unsigned p = 123 + static_cast<unsigned>(i / 2 % 4);
    const bool negative = i % 2 == 1;
    const Bits sig = Bits::variable("significand", 128);
    const Bits code = detail::Encoding::round_bits(
        detail::normalized_bits<I>(negative, exponent, detail::jammed_high<I>(sig)));
    // The nearest 40-bit value, ties to even.
    const int dropped = static_cast<int>(p) - 39;
    const Bits q = sig >> dropped;
    const Bits rest = sig & ((u128{1} << dropped) - 1);
    const u128 half = u128{1} << (dropped - 1);
    const Bool up = rest > half || (rest == half && bit_at(q, 0) == 1);
    const Bits rounded =
        (q + I::select(up, Bits::constant(1, 128), Bits::constant(0, 128))).truncated(64);
    const int e = static_cast<int>(p) + 1 + exponent - 128;  // 2^(e-1) <= value < 2^e
    const Bits expected =
        (negative ? detail::Encoding::kSignBit : std::uint64_t{0}) |
        ((I::to_u64(e + detail::Encoding::kFieldBias - 1) << detail::Encoding::kFieldShift) +
         (rounded << detail::Encoding::kPadBits));
    return holds(leading_bit_at(sig, p), code == expected,
                 "the rounding of a Wide, exponent " + std::to_string(exponent) + ", leading bit " +
                     std::to_string(p));
  });
  if (ok) {
    std::printf(
        "rounding of a Wide: the nearest real, ties to even, in %d cases (sign, "
        "exponent, leading bit)\n",
        cases);
  }
}

// The reduction and the choice of kernel, for t = significand 2^(exponent - 40) > 0 of every
// exponent, against the exact t = n + f in fixed point with 240 fraction bits.
void prove_reduction() {
  using I = BitsIntegers;
  constexpr int kUnitBits = 240;  // every |f| and 1/2 - |f| is a multiple of 2^-167
  constexpr unsigned kWidth = 512;
  constexpr int kExponents = Real::kMaxExponent - Real::kMinExponent + 1;
  bool ok = every_case(kExponents, [](int i) {
    const int exponent = Real::kMinExponent + i;
    const Bits one = Bits::constant(1, kWidth);
    const Bits half = one << (kUnitBits - 1), quarter = one << (kUnitBits - 2);
    // The exact value of a Fraction, mantissa 2^(exponent - 64), in those units; its exponent is
    // at least -176, which the shift's obligation checks.
    const auto value = [&](const detail::FractionOf<I>& f) {
      return f.mantissa.extended(kWidth) << (f.exponent + (kUnitBits - 64)).bits().extended(kWidth);
    };
    const auto normal = [&](const detail::FractionOf<I>& f) {
      return (f.mantissa == 0 && f.exponent == 0) || (f.mantissa >> 63) == 1;
    };
    {
      const Bits significand = Bits::variable("significand", 64);
      const Bool x_negative(sin_cos_proof::z3_context().bool_const("x_negative"));
      const Bool real = leading_bit_at(significand, Real::kSignificandBits - 1);
      // The exact parts: t, n = floor(t + 1/2), f = t - n.
      const Bits t = significand.extended(kWidth)
                     << (exponent - Real::kSignificandBits + kUnitBits);
      const Bits n = (t + half) >> kUnitBits;
      const Bits whole = n << kUnitBits;
      const Bool f_negative = t < whole;
      const Bits magnitude = I::select(f_negative, whole - t, t - whole);
      const Bool n_odd = bit_at(n, 0) == 1;
      const Bool beyond = magnitude > quarter;
      const Bits g = I::select(beyond, half - magnitude, magnitude);

      const detail::HalfTurnsOf<I> h = detail::reduce_of<I>(exponent, significand);
      const Bool reduced = h.odd == n_odd && h.fraction_negative == f_negative &&
                           value(h.fraction) == magnitude && normal(h.fraction) &&
                           h.fraction.exponent <= 0;
      const detail::KernelCall<I> sine = detail::sine_call<I>(x_negative, h);
      const detail::FractionOf<I> sine_g = detail::kernel_argument<I>(sine);
      const Bool sine_ok = sine.zero == (magnitude == 0) && sine.cosine == beyond &&
                           sine.negative == (x_negative != (n_odd != f_negative)) &&
                           value(sine_g) == g && normal(sine_g);
      const detail::KernelCall<I> cosine = detail::cosine_call<I>(h);
      const detail::FractionOf<I> cosine_g = detail::kernel_argument<I>(cosine);
      const Bool cosine_ok = !cosine.zero && cosine.cosine == !beyond && cosine.negative == n_odd &&
                             value(cosine_g) == g && normal(cosine_g);
      // Every kernel argument lies in [0, 1/4]. It is 0 where |f| is 0 or 1/2: there the sine is
      // exactly 0 (no kernel runs) or the cosine kernel's exact 1 (below), and the cosine the
      // cosine kernel's exact 1 or the sine kernel's exact 0 (it returns 0 for g = 0).
      const Bool domain = g <= quarter;
      const std::string where = " of t with exponent " + std::to_string(exponent);
      // The facts and obligations of the code are cleared by each proof: the code runs once, so
      // that the four claims share them.
      const auto facts = sin_cos_proof::product_facts();
      const auto obligations = sin_cos_proof::shift_obligations();
      const std::pair<const char*, Bool> claims[] = {{"the reduction", reduced},
                                                     {"the sine's kernel call", sine_ok},
                                                     {"the cosine's kernel call", cosine_ok},
                                                     {"the kernels' domain", domain}};
      bool all = true;
      for (const auto& [what, claim] : claims) {
        sin_cos_proof::product_facts() = facts;
        sin_cos_proof::shift_obligations() = obligations;
        all &= holds(real, claim, what + where);
      }
      return all;
    }
  });
  // Where the cosine kernel runs on g = 0 (t a whole number for the cosine, a half-integer for
  // the sine) its result is exactly 1: C(0) is exactly 1.
  const Real one_real = Real::from_parts(false, 1, Real::kHiddenBit);
  for (const bool negative : {false, true}) {
    if (detail::cos_pi_kernel(negative, detail::Fraction{}) != (negative ? -one_real : one_real)) {
      std::fprintf(stderr, "FAILED: the cosine kernel at 0 is not exactly %s1\n",
                   negative ? "-" : "");
      failed = ok = false;
    }
  }
  if (ok) {
    std::printf(
        "reduction: t = n + f exactly, n's parity, f's sign, the kernel, its argument "
        "(|f| or 1/2 - |f|, in [0, 1/4]) and the result's sign, for every t of every "
        "exponent; exactly 0 where f = 0 for the sine, exactly +-1 where the cosine "
        "kernel gets 0\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--threads") threads = std::max(1, std::atoi(argv[2]));
  const auto start = std::chrono::steady_clock::now();
  prove_multiply_high();
  prove_signed_high_product();
  prove_squares();
  prove_jammed_product();
  prove_decided();
  prove_rounding();
  prove_reduction();
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("integer steps: %s in %.1f s\n", failed ? "NOT ALL PROVED" : "every one proved",
              seconds);
  return failed ? 1 : 0;
}

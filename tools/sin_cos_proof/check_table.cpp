// Checks every case of the search's table against the kernels and MPFR.
//
// For each listed g = m 2^-q and function: the distance d recomputed with MPFR to 256 bits must
// be the one listed; the kernel's result must be MPFR's sin(pi g) or cos(pi g) rounded to 40 bits;
// both stages must stay within their proved relative errors there; and |d| must exceed what the
// accurate stage's error can amount to (2^-123 relative is less than 2^-83 of a unit), so that
// the accurate stage decides it, and with it every argument not listed, which lies farther.
//
// Usage: check_table TABLE
#include <mpfr.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "real/real.h"
#include "sin_cos_kernel.h"

#include "mp.h"

namespace {

using kestrum::real::Real;
using kestrum::real::detail::Fraction;
using kestrum::real::detail::Wide;

constexpr mpfr_prec_t kPrecision = 256;
constexpr double kFastBound = 0x1p-58;
constexpr double kAccurateBound = 0x1p-123;
constexpr double kAccurateUnits = 0x1p-83;  // 2^-123 relative, in units of the last place

using Mp = BasicMp<kPrecision>;

void eval(bool cosine, mpfr_ptr y, mpfr_srcptr g) {
  if (cosine) {
    mpfr_cospi(y, g, MPFR_RNDN);
  } else {
    mpfr_sinpi(y, g, MPFR_RNDN);
  }
}

void set_wide(mpfr_ptr out, Wide w) {
  Mp low;
  mpfr_set_ui_2exp(out, static_cast<unsigned long>(w.significand >> 64), w.exponent - 64,
                   MPFR_RNDN);
  mpfr_set_ui_2exp(*low, static_cast<unsigned long>(w.significand), w.exponent - 128, MPFR_RNDN);
  mpfr_add(out, out, *low, MPFR_RNDN);
}

// The real as an MPFR number, exactly.
void set_real(mpfr_ptr out, Real r) {
  mpfr_set_ui_2exp(out, r.significand(), r.exponent() - Real::kSignificandBits, MPFR_RNDN);
  if (r.negative()) mpfr_neg(out, out, MPFR_RNDN);
}

// y rounded to the nearest real; y non-zero, within the reals' range.
Real to_real(mpfr_srcptr y) {
  Mp rounded(Real::kSignificandBits), scaled(Real::kSignificandBits);
  mpfr_set(*rounded, y, MPFR_RNDN);
  const long e = mpfr_get_exp(*rounded);
  mpfr_mul_2si(*scaled, *rounded, Real::kSignificandBits - e, MPFR_RNDN);
  mpfr_abs(*scaled, *scaled, MPFR_RNDN);
  return Real::from_parts(mpfr_sgn(*rounded) < 0, static_cast<int>(e),
                          mpfr_get_ui(*scaled, MPFR_RNDN));
}

long public_failures = 0;

void public_failure(const char* what, Real x) {
  if (++public_failures <= 20) {
    std::fprintf(stderr, "FAILED: %s at x = %s2^%d * %#" PRIx64 "\n", what, x.negative() ? "-" : "",
                 x.exponent() - Real::kSignificandBits, x.significand());
  }
}

// sin(x) and cos(x) against MPFR from the program's own t = x / kPi, and their symmetries.
void check_public(Real x) {
  const Real s = kestrum::real::sin(x), c = kestrum::real::cos(x);
  const Real t = kestrum::real::div(x, kestrum::real::kPi);
  const Real one = Real::from_parts(false, 1, Real::kHiddenBit);
  if (t.is_zero()) {
    if (s != x || c != one) public_failure("sin x is not x or cos x not 1 where t is 0", x);
  } else {
    Mp exact_t, expected(Real::kSignificandBits), ours(Real::kSignificandBits);
    set_real(*exact_t, t);
    for (const bool cosine : {false, true}) {
      eval(cosine, *expected, *exact_t);
      set_real(*ours, cosine ? c : s);
      // Compared as values: MPFR's zeros carry a sign, the real's do not.
      if (mpfr_cmp(*expected, *ours) != 0) {
        public_failure(cosine ? "cos x is not the real nearest to cos(pi t)"
                              : "sin x is not the real nearest to sin(pi t)",
                       x);
      }
    }
  }
  if (kestrum::real::sin(-x) != -s) public_failure("sin(-x) is not -sin(x)", x);
  if (kestrum::real::cos(-x) != c) public_failure("cos(-x) is not cos(x)", x);
}

// Both signs of a kernel's result: the negative one exactly the positive one negated.
void check_signs(const Fraction& f) {
  using kestrum::real::detail::cos_pi_kernel;
  using kestrum::real::detail::sin_pi_kernel;
  if (sin_pi_kernel(true, f) != -sin_pi_kernel(false, f) ||
      cos_pi_kernel(true, f) != -cos_pi_kernel(false, f)) {
    if (++public_failures <= 20) {
      std::fprintf(stderr,
                   "FAILED: a kernel's negative result is not its positive one negated at "
                   "g = %#" PRIx64 " 2^%d\n",
                   f.mantissa, f.exponent - 64);
    }
  }
}

// A fixed pseudo-random sequence (xorshift64), the same on every run.
std::uint64_t next_random() {
  static std::uint64_t state = 0x9E3779B97F4A7C15;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

double relative_error(Wide w, mpfr_srcptr exact) {
  Mp e;
  set_wide(*e, w);
  mpfr_sub(*e, *e, exact, MPFR_RNDN);
  mpfr_div(*e, *e, exact, MPFR_RNDN);
  return std::fabs(mpfr_get_d(*e, MPFR_RNDN));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TABLE\n", argv[0]);
    return 2;
  }
  std::FILE* table = std::fopen(argv[1], "r");
  if (table == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  char line[256];
  long cases = 0, failures = 0;
  double nearest[2] = {1, 1};
  double worst_fast = 0, worst_accurate = 0;
  while (std::fgets(line, sizeof line, table) != nullptr) {
    if (line[0] == '#') continue;
    char function[8];
    std::uint64_t m = 0;
    int q = 0;
    double log2_d = 0, d = 0;
    if (std::sscanf(line, "%7s %" SCNx64 " %d %lf %lf", function, &m, &q, &log2_d, &d) != 5 ||
        (std::strcmp(function, "sin") != 0 && std::strcmp(function, "cos") != 0)) {
      std::fprintf(stderr, "bad line: %s", line);
      ++failures;
      continue;
    }
    ++cases;
    const bool cosine = function[0] == 'c';
    Mp g, y, units;
    mpfr_set_ui_2exp(*g, m, -q, MPFR_RNDN);
    eval(cosine, *y, *g);
    // d = frac(y 2^(40 - E)) - 1/2, y in [2^(E-1), 2^E).
    mpfr_mul_2si(*units, *y, Real::kSignificandBits - mpfr_get_exp(*y), MPFR_RNDN);
    mpfr_frac(*units, *units, MPFR_RNDN);
    mpfr_sub_d(*units, *units, 0.5, MPFR_RNDN);
    const double exact_d = mpfr_get_d(*units, MPFR_RNDN);
    const int shift = std::countl_zero(m);
    const Fraction f{m << shift, 64 - shift - q};
    const Real ours = cosine ? kestrum::real::detail::cos_pi_kernel(false, f)
                             : kestrum::real::detail::sin_pi_kernel(false, f);
    Mp rounded(Real::kSignificandBits), ours_mp(Real::kSignificandBits);
    eval(cosine, *rounded, *g);
    mpfr_set_ui_2exp(*ours_mp, ours.significand(), ours.exponent() - Real::kSignificandBits,
                     MPFR_RNDN);
    const double fast = relative_error(
        cosine ? kestrum::real::detail::cos_pi_fast(f) : kestrum::real::detail::sin_pi_fast(f), *y);
    const double accurate = relative_error(cosine ? kestrum::real::detail::cos_pi_accurate(f)
                                                  : kestrum::real::detail::sin_pi_accurate(f),
                                           *y);
    worst_fast = std::fmax(worst_fast, fast);
    worst_accurate = std::fmax(worst_accurate, accurate);
    nearest[cosine] = std::fmin(nearest[cosine], std::fabs(exact_d));
    const char* wrong = nullptr;
    if (std::fabs(exact_d - d) > 1e-6 * std::fabs(d)) {
      wrong = "the listed distance is not MPFR's";
    } else if (ours.negative() || mpfr_cmp(*rounded, *ours_mp) != 0) {
      wrong = "the kernel's result is not MPFR's";
    } else if (fast >= kFastBound || accurate >= kAccurateBound) {
      wrong = "a stage exceeds its error bound";
    } else if (std::fabs(exact_d) <= kAccurateUnits) {
      wrong = "within the accurate stage's error of a midpoint";
    }
    check_signs(f);
    const Real listed = to_real(*g);
    check_public(kestrum::real::mul(listed, kestrum::real::kPi));
    if (wrong != nullptr && ++failures <= 20) {
      std::fprintf(stderr, "FAILED: %s %#" PRIx64 " 2^-%d: %s (d = %.6e)\n", function, m, q, wrong,
                   exact_d);
    }
  }
  std::fclose(table);
  // The sine kernel's exact 0, which the cosine at half-integers relies on.
  for (const bool negative : {false, true}) {
    if (!kestrum::real::detail::sin_pi_kernel(negative, Fraction{}).is_zero()) {
      std::fprintf(stderr, "FAILED: the sine kernel at 0 is not exactly 0\n");
      ++public_failures;
    }
  }
  // Pseudo-random g in (0, 1/4) of 40 bits, mostly decided by the fast stage, against MPFR too.
  constexpr int kRandomKernels = 100000;
  for (int i = 0; i < kRandomKernels; ++i) {
    const std::uint64_t r = next_random();
    const Fraction f{(r | (std::uint64_t{1} << 63)) & ~((std::uint64_t{1} << 24) - 1),
                     -2 - static_cast<int>(r % 8 == 0 ? r / 8 % 120 : r / 8 % 6)};
    check_signs(f);
    Mp g, y(Real::kSignificandBits), ours(Real::kSignificandBits);
    mpfr_set_ui_2exp(*g, static_cast<unsigned long>(f.mantissa), f.exponent - 64, MPFR_RNDN);
    for (const bool cosine : {false, true}) {
      eval(cosine, *y, *g);
      set_real(*ours, cosine ? kestrum::real::detail::cos_pi_kernel(false, f)
                             : kestrum::real::detail::sin_pi_kernel(false, f));
      if (mpfr_cmp(*y, *ours) != 0 && ++public_failures <= 20) {
        std::fprintf(stderr, "FAILED: the kernel's result is not MPFR's at g = %#" PRIx64 " 2^%d\n",
                     f.mantissa, f.exponent - 64);
      }
    }
  }
  // Multiples of a half-turn and arguments beside them, near and far: the exact zeros and ones,
  // the parity of n and the sign of f.
  long arguments = 0;
  for (std::int32_t k = -2000; k <= 2000; ++k) {
    const Real half_turns =
        kestrum::real::div(kestrum::real::from_whole(k), kestrum::real::from_whole(2));
    for (const Real h :
         {half_turns, kestrum::real::add(half_turns, Real::from_parts(false, -9, Real::kHiddenBit)),
          kestrum::real::sub(half_turns, Real::from_parts(false, -20, Real::kHiddenBit))}) {
      check_public(kestrum::real::mul(h, kestrum::real::kPi));
      ++arguments;
    }
  }
  // Pseudo-random reals: a third of every exponent, the rest of the exponents around a turn.
  constexpr int kRandomReals = 300000;
  for (int i = 0; i < kRandomReals; ++i) {
    const std::uint64_t r = next_random();
    const int span = Real::kMaxExponent - Real::kMinExponent + 1;
    const int exponent = i % 3 == 0 ? Real::kMinExponent + static_cast<int>(r >> 40) % span
                                    : -4 + static_cast<int>(r >> 40) % 48;
    check_public(
        Real::from_parts((r & 1) != 0, exponent, (r & Real::kSignificandMax) | Real::kHiddenBit));
    ++arguments;
  }
  std::printf(
      "%ld cases: %ld failed; nearest sine 2^%.2f and cosine 2^%.2f of a unit from a midpoint "
      "(the accurate stage decides down to 2^-83); largest stage errors there 2^%.2f (fast) and "
      "2^%.2f (accurate)\n",
      cases, failures, std::log2(nearest[0]), std::log2(nearest[1]), std::log2(worst_fast),
      std::log2(worst_accurate));
  std::printf(
      "the code around the kernels: %ld cases and %d pseudo-random g with both signs, the sine "
      "kernel's exact 0, sin and cos of %ld + %ld arguments x against MPFR from t = x / kPi, sin "
      "odd and cos even: %ld failed\n",
      cases, kRandomKernels, cases, arguments, public_failures);
  return failures == 0 && public_failures == 0 && cases > 0 ? 0 : 1;
}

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
    if (wrong != nullptr && ++failures <= 20) {
      std::fprintf(stderr, "FAILED: %s %#" PRIx64 " 2^-%d: %s (d = %.6e)\n", function, m, q, wrong,
                   exact_d);
    }
  }
  std::fclose(table);
  std::printf(
      "%ld cases: %ld failed; nearest sine 2^%.2f and cosine 2^%.2f of a unit from a midpoint "
      "(the accurate stage decides down to 2^-83); largest stage errors there 2^%.2f (fast) and "
      "2^%.2f (accurate)\n",
      cases, failures, std::log2(nearest[0]), std::log2(nearest[1]), std::log2(worst_fast),
      std::log2(worst_accurate));
  return failures == 0 && cases > 0 ? 0 : 1;
}

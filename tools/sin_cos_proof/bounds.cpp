// The error bounds of the sine and cosine kernels' two stages, proved from the kernel's own code.
//
// Each stage (src/real/sin_cos_stages.h) runs once with the tracing arithmetic of gappa_steps.h:
// the same template the program runs with the integers, so the script written here describes
// exactly the steps the program takes (z truncated, every Horner product truncated toward minus
// infinity, the final products), and the polynomial it evaluates is the one that code forms.
//
// The relative error of a stage splits in two:
// - the approximation error |P(z) - F(z)| of that polynomial P (in exact arithmetic) against
//   F = sin(pi g) / g or cos(pi g), z = g^2 <= 1/16: at most sum_k |c_k - p_k| 16^-k plus the
//   first omitted Taylor term at z = 1/16 (the series alternates with terms decreasing in size,
//   z <= 1/16), computed here with MPFR to 512 bits; each coefficient is also checked to be the
//   nearest fixed-point value to its Taylor coefficient, as the kernel states;
// - the evaluation error |s - P(z)|, which Gappa bounds. Its goal is the budget the claimed
//   relative bound leaves: claim * min F - approximation error (for the accurate sine also less
//   the 2^-125 of its final product), with min F = 2 sqrt(2) and 1 / sqrt(2), the values at
//   g = 1/4, since sin(pi g) / g and cos(pi g) decrease. Gappa proves also that every value the
//   code forms fits its integer type (the accurate stage's unsigned sums stay positive) and that
//   the results lie where the rounding expects their leading bit; and it prints the relative
//   error (s - F) / F that follows (for the accurate sine, also that of its jammed product).
// Each stage's slack is printed too: how far the coefficient of each degree may move (in units
// of its last bit) before the approximation error alone uses up the budget left beside Gappa's
// proved evaluation error.
//
// Usage: bounds OUTPUT_DIR; writes one Gappa script per stage, exits non-zero if a check fails.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gappa_steps.h"
#include "mp.h"
#include "sin_cos_stages.h"

namespace {

using sin_cos_proof::Exact;
using sin_cos_proof::GappaSteps;
using sin_cos_proof::Trace;

constexpr mpfr_prec_t kPrecision = 512;
constexpr int kFastClaim = -58;       // log2 of the fast stage's claimed relative error
constexpr int kAccurateClaim = -123;  // and the accurate stage's
constexpr int kProductBits = 125;     // the accurate sine's jammed product, relative

using Mp = BasicMp<kPrecision>;

bool failed = false;

void fail(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  failed = true;
}

struct Stage {
  std::string name;  // e.g. "fast_sin"
  bool sine;
  int claim;  // log2 of the claimed relative error
  std::function<void()> run;
};

// Taylor coefficient k of F in z, signed: (-1)^k pi^(2k+1)/(2k+1)! or (-1)^k pi^(2k)/(2k)!.
void taylor(mpfr_ptr out, bool sine, int k) {
  const unsigned long n = 2 * static_cast<unsigned long>(k) + (sine ? 1 : 0);
  Mp pi, factorial;
  mpfr_const_pi(*pi, MPFR_RNDN);
  mpfr_pow_ui(out, *pi, n, MPFR_RNDN);
  mpfr_fac_ui(*factorial, n, MPFR_RNDN);
  mpfr_div(out, out, *factorial, MPFR_RNDN);
  if (k % 2 == 1) mpfr_neg(out, out, MPFR_RNDN);
}

// Checks the coefficients of the traced polynomial and returns the approximation error bound,
// rounded up; `weights` gets 16^-k per coefficient, for the slack.
void approximation_error(const Stage& s, const Trace& t, mpfr_ptr bound) {
  Mp exact, diff, power, term;
  mpfr_set_ui(bound, 0, MPFR_RNDN);
  mpfr_set_ui(*power, 1, MPFR_RNDN);  // 16^-k
  const int n = static_cast<int>(t.polynomial.size());
  for (int k = 0; k < n; ++k) {
    taylor(*exact, s.sine, k);
    mpfr_sub(*diff, *exact, t.polynomial[static_cast<std::size_t>(k)].get(), MPFR_RNDN);
    mpfr_mul_2si(*diff, *diff, t.bits, MPFR_RNDN);  // the coefficient's rounding error, in units
    // Nearest: the error at most half a unit (a tie is impossible: the Taylor coefficient is
    // irrational; 2^-400 leaves room for MPFR's own rounding).
    mpfr_abs(*diff, *diff, MPFR_RNDU);
    if (mpfr_cmp_d(*diff, 0.5 - 0x1p-400) > 0) {
      fail(s.name + " coefficient " + std::to_string(k) + " is not the nearest to its value");
    }
    mpfr_mul_2si(*diff, *diff, -t.bits, MPFR_RNDU);
    mpfr_mul(*term, *diff, *power, MPFR_RNDU);
    mpfr_add(bound, bound, *term, MPFR_RNDU);
    mpfr_div_ui(*power, *power, 16, MPFR_RNDU);
  }
  taylor(*exact, s.sine, n);
  mpfr_abs(*exact, *exact, MPFR_RNDU);
  mpfr_mul(*term, *exact, *power, MPFR_RNDU);
  mpfr_add(bound, bound, *term, MPFR_RNDU);
  mpfr_set_d(*term, 0x1p-400, MPFR_RNDN);  // MPFR's own errors, far below
  mpfr_add(bound, bound, *term, MPFR_RNDU);
}

// x > 0 as a Gappa dyadic number, 40 significant bits, rounded in the direction given.
std::string dyadic(mpfr_srcptr x, mpfr_rnd_t direction) {
  Mp scaled;
  const long exponent = 40 - mpfr_get_exp(x);
  mpfr_mul_2si(*scaled, x, exponent, MPFR_RNDN);  // exact
  mpfr_rint(*scaled, *scaled, direction);
  char* digits = nullptr;
  mpfr_asprintf(&digits, "%.0Rf", *scaled);
  std::string text = std::string(digits) + "b" + std::to_string(-exponent);
  mpfr_free_str(digits);
  return text;
}

// The least value of F on the domain, rounded down: 2 sqrt 2 for the sine, sqrt(2) / 2 for the
// cosine.
void least_f(const Stage& s, mpfr_ptr out) {
  mpfr_sqrt_ui(out, 2, MPFR_RNDD);
  if (s.sine) {
    mpfr_mul_2ui(out, out, 1, MPFR_RNDD);
  } else {
    mpfr_div_2ui(out, out, 1, MPFR_RNDD);
  }
}

// The budget of the evaluation and approximation errors together, rounded down: claim * min F,
// less the jammed product's share.
void total_budget(const Stage& s, const Trace& t, mpfr_ptr b) {
  Mp min_f, part;
  least_f(s, *min_f);
  mpfr_set_ui_2exp(b, 1, s.claim, MPFR_RNDN);
  if (t.jammed_product) {
    mpfr_set_ui_2exp(*part, 1, -kProductBits, MPFR_RNDN);
    mpfr_sub(b, b, *part, MPFR_RNDD);
  }
  mpfr_mul(b, b, *min_f, MPFR_RNDD);
}

std::string gappa_script(const Stage& s, const Trace& t, const std::string& goal_bound,
                         mpfr_srcptr approximation) {
  std::ostringstream g;
  const std::string fb = std::to_string(t.bits);
  g << "# " << s.name << ": written by bounds.cpp while it ran the stage's own code\n"
    << "# (src/real/sin_cos_stages.h) with the tracing steps of gappa_steps.h.\n"
    << t.definitions.str();
  // The exact polynomial the code evaluates: the mirror of its result.
  const std::string& p = t.result_mirror;
  // F, the exact sin(pi g) / g or cos(pi g), known by its range and its distance from P.
  Mp min_f;
  least_f(s, *min_f);
  const std::string& s0 = t.result;
  g << "\n{ g in [0, 0.25] /\\ F in [" << dyadic(*min_f, MPFR_RNDD) << ", "
    << (s.sine ? "3.1416" : "1") << "] /\\ |" << p
    << " - F| <= " << dyadic(approximation, MPFR_RNDU);
  if (t.jammed_product) {
    g << " /\\ gm in [0.5, 1] /\\ jam in [0, 1b-" << t.bits << "]";
  }
  g << " ->\n    |" << s0 << " - " << p << "| <= " << goal_bound;
  for (const std::string& goal : t.goals)
    g << "\n /\\ " << goal;
  if (t.jammed_product) {
    g << "\n /\\ |" << t.product << " - gm * " << s0 << "| <= 1b-" << kProductBits;
  }
  g << "\n /\\ (" << s0 << " - " << p << ") * 1b" << fb << " in ?\n /\\ (" << s0
    << " - F) / F in ?";
  if (t.jammed_product) g << "\n /\\ (" << t.product << " - gm * F) / (gm * F) in ?";
  g << " }\n";
  if (t.jammed_product) {
    // The product's error is that of its truncation and its jam; the error of the whole, that of
    // the product and of s.
    g << t.product << " - gm * " << s0 << " -> (q - gm * " << s0 << ") + jam;\n"
      << t.product << " - gm * F -> (" << t.product << " - gm * " << s0 << ") + gm * (" << s0
      << " - F);\n";
  }
  return g.str();
}

// What Gappa proved of a script, from the enclosures it prints: the largest magnitudes of the
// evaluation error (in units), of the relative error of s and of the jammed product's. The
// printed decimals are widened by 10^-5 of themselves, enough for figures meant to be read.
struct Proved {
  bool ok = false;
  double evaluation = 0, relative = 0, product_relative = 0;
};

double largest_magnitude(const std::string& line) {
  // "... in [a {x, 2^(..)}, b {y, 2^(..)}]": x and y.
  double largest = 0;
  for (std::size_t at = line.find('{'); at != std::string::npos; at = line.find('{', at + 1)) {
    largest = std::max(largest, std::fabs(std::strtod(line.c_str() + at + 1, nullptr)));
  }
  return largest * (1 + 1e-5);
}

Proved run_gappa(const std::string& script) {
  Proved proved;
  std::FILE* out = popen(("gappa " + script + " 2>&1").c_str(), "r");
  if (out == nullptr) return proved;
  char buffer[4096];
  std::string text;
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
    const std::string line = buffer;
    if (line.find("Warning") != std::string::npos) continue;
    text += "  gappa: " + line;
    if (line.find(") * 1b") != std::string::npos) proved.evaluation = largest_magnitude(line);
    if (line.find(" - F) / F in") != std::string::npos) proved.relative = largest_magnitude(line);
    if (line.find("gm * F) / (gm * F) in") != std::string::npos) {
      proved.product_relative = largest_magnitude(line);
    }
  }
  proved.ok = pclose(out) == 0 && proved.relative > 0;
  std::fputs(text.c_str(), stdout);
  return proved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  using kestrum::real::detail::cos_pi_accurate_stage;
  using kestrum::real::detail::cos_pi_fast_stage;
  using kestrum::real::detail::sin_pi_accurate_stage;
  using kestrum::real::detail::sin_pi_fast_stage;
  const std::vector<Stage> stages = {
      {"fast_sin", true, kFastClaim, [] { sin_pi_fast_stage<GappaSteps>({}); }},
      {"fast_cos", false, kFastClaim, [] { cos_pi_fast_stage<GappaSteps>({}); }},
      {"accurate_sin", true, kAccurateClaim, [] { sin_pi_accurate_stage<GappaSteps>({}); }},
      {"accurate_cos", false, kAccurateClaim, [] { cos_pi_accurate_stage<GappaSteps>({}); }},
  };
  double worst_fast = 0;  // the fast stages' proved relative error
  for (const Stage& s : stages) {
    Trace t;
    sin_cos_proof::begin_trace(t);
    s.run();
    sin_cos_proof::end_trace();
    if (t.failed) {
      fail(s.name + ": " + t.failure);
      continue;
    }
    if (t.result.empty()) {
      fail(s.name + ": the stage made no result");
      continue;
    }
    Mp approximation, total, budget;
    approximation_error(s, t, *approximation);
    total_budget(s, t, *total);
    mpfr_sub(*budget, *total, *approximation, MPFR_RNDD);
    if (mpfr_sgn(*budget) <= 0) {
      fail(s.name + ": the approximation error alone exceeds the claimed bound");
      mpfr_set_ui_2exp(*budget, 1, -1000, MPFR_RNDN);
    }
    std::printf(
        "%s: claim 2^%d relative; degree %zu in z; approximation error 2^%.2f; "
        "evaluation budget 2^%.2f\n",
        s.name.c_str(), s.claim, t.polynomial.size() - 1,
        std::log2(mpfr_get_d(*approximation, MPFR_RNDU)),
        std::log2(mpfr_get_d(*budget, MPFR_RNDN)));
    const std::string script = std::string(argv[1]) + "/" + s.name + ".g";
    std::ofstream(script) << gappa_script(s, t, dyadic(*budget, MPFR_RNDD), *approximation);
    const Proved proved = run_gappa(script);
    if (!proved.ok) {
      fail(s.name + ": Gappa does not prove the bounds");
      continue;
    }
    const double relative = t.jammed_product ? proved.product_relative : proved.relative;
    std::printf(
        "  proved: relative error at most 2^%.2f (claim 2^%d), evaluation error at most "
        "%.3f units of 2^-%d\n",
        std::log2(relative), s.claim, proved.evaluation, t.bits);
    if (t.bits == kestrum::real::detail::kFixedBits) worst_fast = std::max(worst_fast, relative);
    // The slack: how far the coefficient of degree k may move, in units of its last bit, before
    // the approximation error and the proved evaluation error exceed the claim together.
    Mp room, unit;
    mpfr_set_d(*unit, proved.evaluation, MPFR_RNDU);
    mpfr_mul_2si(*unit, *unit, -t.bits, MPFR_RNDU);
    mpfr_sub(*room, *total, *approximation, MPFR_RNDD);
    mpfr_sub(*room, *room, *unit, MPFR_RNDD);
    std::printf("  slack, log2 of the units each coefficient may move (degree 0 up):");
    for (std::size_t k = 0; k < t.polynomial.size(); ++k) {
      // A unit of coefficient k moves P by at most 2^-bits 16^-k.
      std::printf(" %.1f", std::log2(mpfr_get_d(*room, MPFR_RNDD)) + t.bits + 4.0 * k);
    }
    std::printf("\n");
  }
  // The band of decided() must cover the fast stage's claimed bound, whose Gappa proof is above:
  // a value within 2^-58 of the exact one lies within 2^-58 / (1 - 2^-58) < 2^-57 of it,
  // relative to itself, as Z3 proves of decided() (integer_proofs.cpp).
  const int band = kestrum::real::detail::kFastBandBits;
  if (band >= -kFastClaim) {
    fail("the fast stage's band, 2^-" + std::to_string(band) + ", does not cover its bound 2^" +
         std::to_string(kFastClaim));
  } else {
    std::printf(
        "fast band 2^-%d relative: %d bit(s) wider than the fast stage's claim 2^%d, "
        "%.2f bits wider than its proved error 2^%.2f\n",
        band, -kFastClaim - band, kFastClaim, -std::log2(worst_fast) - band, std::log2(worst_fast));
  }
  return failed ? 1 : 0;
}

// The error bounds of the sine and cosine kernels' two stages, proved from the kernel's source.
//
// Reads src/real/sin_cos_kernel.cpp: the coefficients of both stages, their fixed-point widths
// and the fast stage's band. It checks what the kernel's analysis assumes and writes, for each
// stage and function, a Gappa script that proves the rest; `make prove-sin-cos` runs them.
//
// The relative error of a stage splits in two:
// - the approximation error |P(z) - F(z)| of the polynomial P with the kernel's own coefficients
//   (in exact arithmetic) against F = sin(pi g) / g or cos(pi g), z = g^2 <= 1/16: at most
//   sum_k |c_k - p_k| 16^-k plus the first omitted Taylor term at z = 1/16 (the series
//   alternates with terms decreasing in size, z <= 1/16), computed here with MPFR to 512 bits;
//   each coefficient is also checked to be the nearest fixed-point value to its Taylor
//   coefficient, as the kernel states;
// - the evaluation error |s - P(z)| of the kernel's fixed-point Horner steps (z truncated, every
//   product truncated toward minus infinity), which Gappa bounds. Its goal is the budget the
//   claimed relative bound leaves: claim * min F - approximation error (for the accurate sine
//   also less the 2^-125 of its final product), with min F = 2 sqrt(2) and 1 / sqrt(2), the
//   values at g = 1/4, since sin(pi g) / g and cos(pi g) decrease. Gappa proves also that every
//   partial sum fits its integer type (and for the accurate stage stays positive) and that the
//   results lie where the rounding expects their leading bit; and it prints the relative error
//   (s - F) / F that follows (for the accurate sine, its final product adds 2^-125 to it).
// Last, the fast stage's band must cover its claimed bound: decided() leaves 2^(64 - b) units
// around each midpoint for a value below 2^64 units, 2^-b of it or more, so a result outside
// rounds as the exact value does if the relative error is at most 2^-b.
//
// Usage: bounds KERNEL_SOURCE OUTPUT_DIR; exits non-zero if a check fails.
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mp.h"

namespace {

constexpr mpfr_prec_t kPrecision = 512;
constexpr int kFastClaim = -58;       // log2 of the fast stage's claimed relative error
constexpr int kAccurateClaim = -123;  // and the accurate stage's

using Mp = BasicMp<kPrecision>;

bool failed = false;

void fail(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  failed = true;
}

std::string between(const std::string& text, const std::string& start, const std::string& end) {
  const auto a = text.find(start);
  if (a == std::string::npos) return {};
  const auto b = text.find(end, a + start.size());
  return text.substr(a + start.size(), b - a - start.size());
}

int constant(const std::string& text, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(name + R"( = (\d+);)"))) {
    fail("no " + name);
    return 0;
  }
  return std::stoi(match[1]);
}

// The integers of an array initialiser, as decimal strings: int64 literals, or join(high, low)
// pairs for the 128-bit ones.
std::vector<std::string> array(const std::string& text, const std::string& name) {
  const std::string body = between(text, name + " = {", "};");
  std::vector<std::string> values;
  const std::regex join(R"(join\((0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+)\))");
  if (body.find("join") != std::string::npos) {
    for (std::sregex_iterator i(body.begin(), body.end(), join), e; i != e; ++i) {
      Mp high, low;
      mpfr_set_str(*high, (*i)[1].str().c_str(), 0, MPFR_RNDN);
      mpfr_set_str(*low, (*i)[2].str().c_str(), 0, MPFR_RNDN);
      mpfr_mul_2ui(*high, *high, 64, MPFR_RNDN);
      mpfr_add(*high, *high, *low, MPFR_RNDN);  // exact at 512 bits
      char* digits = nullptr;
      mpfr_asprintf(&digits, "%.0Rf", *high);
      values.emplace_back(digits);
      mpfr_free_str(digits);
    }
  } else {
    const std::regex integer(R"(-?\d+)");
    for (std::sregex_iterator i(body.begin(), body.end(), integer), e; i != e; ++i) {
      values.push_back(i->str());
    }
  }
  if (values.empty()) fail("no " + name);
  return values;
}

struct Stage {
  std::string name;  // e.g. "fast_sin"
  bool sine;
  bool alternating;            // magnitudes, subtracted (the accurate stage)
  int fraction_bits;           // of the coefficients and partial sums
  int z_bits;                  // of z
  int claim;                   // log2 of the claimed relative error
  std::vector<std::string> c;  // coefficient k times 2^fraction_bits (signed or magnitude)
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

// Checks the coefficients and returns the approximation error bound, rounded up.
void approximation_error(const Stage& s, mpfr_ptr bound) {
  Mp exact, ours, diff, power, term;
  mpfr_set_ui(bound, 0, MPFR_RNDN);
  mpfr_set_ui(*power, 1, MPFR_RNDN);  // 16^-k
  const int n = static_cast<int>(s.c.size());
  for (int k = 0; k < n; ++k) {
    taylor(*exact, s.sine, k);
    mpfr_set_str(*ours, s.c[static_cast<std::size_t>(k)].c_str(), 10, MPFR_RNDN);
    if (s.alternating && k % 2 == 1) mpfr_neg(*ours, *ours, MPFR_RNDN);
    mpfr_mul_2si(*diff, *exact, s.fraction_bits, MPFR_RNDN);
    mpfr_sub(*diff, *diff, *ours, MPFR_RNDN);  // the coefficient's rounding error, in units
    // Nearest: the error at most half a unit (a tie is impossible: the Taylor coefficient is
    // irrational; 2^-400 leaves room for MPFR's own rounding).
    mpfr_abs(*diff, *diff, MPFR_RNDU);
    if (mpfr_cmp_d(*diff, 0.5 - 0x1p-400) > 0) {
      fail(s.name + " coefficient " + std::to_string(k) + " is not the nearest to its value");
    }
    mpfr_mul_2si(*diff, *diff, -s.fraction_bits, MPFR_RNDU);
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

// The budget of the evaluation error, rounded down to a dyadic number.
std::string budget(const Stage& s, mpfr_srcptr approximation, double* log2_budget) {
  Mp min_f, b, part;
  least_f(s, *min_f);
  mpfr_set_ui_2exp(*b, 1, s.claim, MPFR_RNDN);
  if (s.sine && s.alternating) {  // the accurate sine's final product, 2^-125 relative
    mpfr_set_ui_2exp(*part, 1, -125, MPFR_RNDN);
    mpfr_sub(*b, *b, *part, MPFR_RNDD);
  }
  mpfr_mul(*b, *b, *min_f, MPFR_RNDD);
  mpfr_sub(*b, *b, approximation, MPFR_RNDD);
  if (mpfr_sgn(*b) <= 0) {
    fail(s.name + ": the approximation error alone exceeds the claimed bound");
    mpfr_set_ui_2exp(*b, 1, -1000, MPFR_RNDN);
  }
  *log2_budget = std::log2(mpfr_get_d(*b, MPFR_RNDN));
  return dyadic(*b, MPFR_RNDD);
}

std::string gappa_script(const Stage& s, const std::string& goal_bound, mpfr_srcptr approximation) {
  std::ostringstream g;
  const std::string fb = std::to_string(s.fraction_bits);
  const std::size_t n = s.c.size();
  g << "# " << s.name << ": generated by bounds.cpp from src/real/sin_cos_kernel.cpp.\n"
    << "# z = g^2 truncated to " << s.z_bits << " fraction bits; each Horner step adds (or, for\n"
    << "# the magnitudes, subtracts) the product of the partial sum and z, truncated toward\n"
    << "# minus infinity to " << fb << " fraction bits (an arithmetic shift of the product).\n"
    << "@sum = fixed<-" << fb << ",dn>;\n@square = fixed<-" << s.z_bits << ",dn>;\n"
    << "z = square(g * g);\nMz = g * g;\n";
  const auto coefficient = [&](std::size_t k) { return s.c[k] + "b-" + fb; };
  const char* op = s.alternating ? " - " : " + ";
  g << "s" << n - 1 << " = " << coefficient(n - 1) << ";\n";
  for (std::size_t k = n - 1; k-- > 0;) {
    g << "s" << k << " = " << coefficient(k) << op << "sum(s" << k + 1 << " * z);\n";
  }
  // The exact polynomial shares its last coefficient, s_(n-1), with the steps.
  for (std::size_t k = n - 1; k-- > 0;) {
    g << "p" << k << " = " << coefficient(k) << op << (k + 2 == n ? "s" : "p") << k + 1
      << " * Mz;\n";
  }
  // The partial sums' integer type: signed 64 bits (|s| < 8 at 60 fraction bits) or unsigned
  // 128 bits (0 < s < 8 at 125 fraction bits).
  const std::string range = s.alternating ? "[1b-" + fb + ", 7.99]" : "[-7.99, 7.99]";
  // The leading bit the rounding expects: S in [2, 4), C in [1/2, 2).
  const std::string result = s.sine ? "[2, 3.99]" : "[0.5, 1.99]";
  // F, the exact sin(pi g) / g or cos(pi g), known by its range and its distance from P.
  Mp min_f;
  least_f(s, *min_f);
  g << "\n{ g in [0, 0.25] /\\ F in [" << dyadic(*min_f, MPFR_RNDD) << ", "
    << (s.sine ? "3.1416" : "1") << "] /\\ |p0 - F| <= " << dyadic(approximation, MPFR_RNDU)
    << " ->\n    |s0 - p0| <= " << goal_bound << "\n /\\ s0 in " << result;
  for (std::size_t k = 1; k < n; ++k)
    g << "\n /\\ s" << k << " in " << range;
  g << "\n /\\ (s0 - p0) * 1b" << fb << " in ?\n /\\ (s0 - F) / F in ? }\n";
  return g.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s KERNEL_SOURCE OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  const int fast_bits = constant(text, "kFixedBits");
  const int accurate_bits = constant(text, "kAccurateBits");
  const std::vector<Stage> stages = {
      {"fast_sin", true, false, fast_bits, 64, kFastClaim, array(text, "kSinCoefficients")},
      {"fast_cos", false, false, fast_bits, 64, kFastClaim, array(text, "kCosCoefficients")},
      {"accurate_sin", true, true, accurate_bits, 128, kAccurateClaim,
       array(text, "kSinMagnitudes")},
      {"accurate_cos", false, true, accurate_bits, 128, kAccurateClaim,
       array(text, "kCosMagnitudes")},
  };
  for (const Stage& s : stages) {
    Mp approximation;
    approximation_error(s, *approximation);
    double log2_budget = 0;
    const std::string goal = budget(s, *approximation, &log2_budget);
    std::printf("%-13s claim 2^%d relative; approximation error 2^%.2f; Horner budget 2^%.2f\n",
                s.name.c_str(), s.claim, std::log2(mpfr_get_d(*approximation, MPFR_RNDU)),
                log2_budget);
    std::ofstream(std::string(argv[2]) + "/" + s.name + ".g")
        << gappa_script(s, goal, *approximation);
  }
  std::smatch band;
  if (!std::regex_search(text, band,
                         std::regex(R"(kBand = std::uint64_t\{1\} << \(kWideBits - (\d+)\))"))) {
    fail("no kBand");
  } else if (std::stoi(band[1]) > -kFastClaim) {
    fail("the fast stage's band, 2^-" + band[1].str() + ", is narrower than its bound 2^" +
         std::to_string(kFastClaim));
  } else {
    std::printf("fast band 2^-%s relative covers the fast bound 2^%d\n", band[1].str().c_str(),
                kFastClaim);
  }
  return failed ? 1 : 0;
}

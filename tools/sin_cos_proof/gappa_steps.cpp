/*
 * Turns a stage's integer arithmetic into the text of a Gappa proof. The operators and GappaSteps
 * methods pass Traced values along, and each computed step appends a rounded variable, its
 * unrounded mirror and a range goal to the Trace chosen by begin_trace. The step that ends a stage
 * records which variable is the result and the range it must lie in. Mismatches are only recorded
 * and the stage runs on, so the trace's failed flag must be read before its text is used.
 */
#include "gappa_steps.h"

namespace sin_cos_proof {

namespace {

// Not owned: the Trace given to begin_trace must live until end_trace. One pointer serves all
// threads.
Trace* trace = nullptr;

void fail(const std::string& what) {
  Trace& t = current_trace();
  // Keeps the first message, since later mismatches may only follow from it; the flag must
  // therefore be set after this test.
  if (!t.failed) t.failure = what;
  t.failed = true;
}

std::string fresh(const char* prefix) {
  // One counter serves every prefix, so names never repeat within a trace: z0, t1, s2.
  return prefix + std::to_string(current_trace().next++);
}

Exact power_of_two(int k) {
  Exact x;
  mpfr_set_ui_2exp(x.get(), 1, k, MPFR_RNDN);
  return x;
}

// The values of the integer type of `t`, at its fraction bits.
std::string type_range(const Traced& t) {
  // Exact starts at zero, which is already the lower bound of an unsigned type.
  Exact low, high;
  if (t.is_signed) {
    // A signed 64-bit value with 62 fraction bits ranges over [-2, 2 - 2^-62].
    mpfr_set_si_2exp(low.get(), -1, t.width - 1 - t.bits, MPFR_RNDN);
    mpfr_set_ui_2exp(high.get(), 1, t.width - 1 - t.bits, MPFR_RNDN);
  } else {
    mpfr_set_ui_2exp(high.get(), 1, t.width - t.bits, MPFR_RNDN);
  }
  Exact unit = power_of_two(-t.bits);
  mpfr_sub(high.get(), high.get(), unit.get(), MPFR_RNDN);
  std::string range = "[";
  range += gappa_number(low);
  range += ", ";
  range += gappa_number(high);
  range += ']';
  return range;
}

// Defines `name` = expression and its mirror, the same without the rounding, and has Gappa prove
// that the value fits its integer type.
Traced define(Traced t, const char* prefix, const std::string& expression,
              const std::string& mirror) {
  t.name = fresh(prefix);
  t.mirror = "M" + t.name;
  current_trace().definitions << t.name << " = " << expression << ";\n"
                              << t.mirror << " = " << mirror << ";\n";
  current_trace().goals.push_back(t.name + " in " + type_range(t));
  return t;
}

Polynomial add(const Polynomial& a, const Polynomial& b, bool subtract) {
  Polynomial sum(std::max(a.size(), b.size()));
  for (std::size_t k = 0; k < sum.size(); ++k) {
    // Coefficients start at zero, so the shorter operand counts as padded; where only b has a
    // term, subtracting leaves its negative.
    if (k < a.size()) mpfr_set(sum[k].get(), a[k].get(), MPFR_RNDN);
    if (k < b.size()) {
      (subtract ? mpfr_sub : mpfr_add)(sum[k].get(), sum[k].get(), b[k].get(), MPFR_RNDN);
    }
  }
  return sum;
}

Polynomial multiply(const Polynomial& a, const Polynomial& b) {
  // Needs nonempty factors. A constant {c} times z = {0, 1} gives {0, c}.
  Polynomial product(a.size() + b.size() - 1);
  Exact term;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      mpfr_mul(term.get(), a[i].get(), b[j].get(), MPFR_RNDN);
      mpfr_add(product[i + j].get(), product[i + j].get(), term.get(), MPFR_RNDN);
    }
  }
  return product;
}

bool same_type(const Traced& a, const Traced& b) {
  return a.width == b.width && a.is_signed == b.is_signed;
}

Traced sum(const Traced& a, const Traced& b, bool subtract) {
  if (a.bits != b.bits) {
    fail("a sum of values with " + std::to_string(a.bits) + " and " + std::to_string(b.bits) +
         " fraction bits");
  }
  if (!same_type(a, b)) fail("a sum of values of different integer types");
  // The sum keeps a's format. Adding integers with equal fraction bits rounds nothing, so no
  // fixed<> is written; only overflow could spoil it, and the range goal from define rules that
  // out.
  Traced t = a;
  t.exact = add(a.exact, b.exact, subtract);
  const char* op = subtract ? " - " : " + ";
  return define(t, "s", a.name + op + b.name, a.mirror + op + b.mirror);
}

Traced integer(const Traced& like, long long b) {
  // Copying the format lets the constant pass the checks in sum. Beside a value with 62 fraction
  // bits, 1 becomes 1b-62, which is exact and so serves as its own mirror.
  Traced t = like;
  t.exact = {dyadic(static_cast<i128>(b), like.bits)};
  t.name = gappa_number(t.exact[0]);
  t.mirror = t.name;
  return t;
}

// Records the stage's result s and the range of s for which the Wide's leading bit lies at bit
// 123 to 126, where the rounding expects it: s as an integer in [low, high].
void result(const Traced& s, int bits, int low_log2, int high_log2) {
  Trace& t = current_trace();
  // The stage states how it reads the result; a scale different from the traced one would make the
  // proof describe another number.
  if (bits != s.bits) {
    fail("the result is read with " + std::to_string(bits) + " fraction bits, computed with " +
         std::to_string(s.bits));
  }
  t.result = s.name;
  t.result_mirror = s.mirror;
  t.polynomial = s.exact;
  t.bits = s.bits;
  // With 62 fraction bits and logs 60 and 63, the goal is [2^-2, 2 - 2^-62].
  Exact low = power_of_two(low_log2 - s.bits), high = power_of_two(high_log2 - s.bits),
        unit = power_of_two(-s.bits);
  mpfr_sub(high.get(), high.get(), unit.get(), MPFR_RNDN);
  t.goals.push_back(s.name + " in [" + gappa_number(low) + ", " + gappa_number(high) + "]");
}

}  // namespace

Exact dyadic(i128 value, int bits) {
  Exact x;
  const bool negative = value < 0;
  // Negating as unsigned keeps -2^127 defined, as its magnitude does not fit i128.
  const u128 magnitude = negative ? 0 - static_cast<u128>(value) : static_cast<u128>(value);
  Exact low;
  // MPFR takes the value in 64-bit halves; the upper one weighs 2^64 more.
  mpfr_set_ui_2exp(x.get(), static_cast<std::uint64_t>(magnitude >> 64), 64 - bits, MPFR_RNDN);
  mpfr_set_ui_2exp(low.get(), static_cast<std::uint64_t>(magnitude), -bits, MPFR_RNDN);
  mpfr_add(x.get(), x.get(), low.get(), MPFR_RNDN);
  if (negative) mpfr_neg(x.get(), x.get(), MPFR_RNDN);
  return x;
}

// A separate overload, because a value with bit 127 set would turn negative as i128.
Exact dyadic(u128 value, int bits) {
  Exact x, low;
  mpfr_set_ui_2exp(x.get(), static_cast<std::uint64_t>(value >> 64), 64 - bits, MPFR_RNDN);
  mpfr_set_ui_2exp(low.get(), static_cast<std::uint64_t>(value), -bits, MPFR_RNDN);
  mpfr_add(x.get(), x.get(), low.get(), MPFR_RNDN);
  return x;
}

std::string gappa_number(const Exact& x) {
  // Zero has no set bit for the scan below to find.
  if (mpfr_zero_p(x.get())) return "0";
  mpz_t m;
  mpz_init(m);
  // The integer fills the whole precision: 0.75 arrives as 3 * 2^2046 with e = -2048, and dropping
  // 2046 zeros gives 3b-2.
  mpfr_exp_t e = mpfr_get_z_2exp(m, x.get());
  const mp_bitcnt_t zeros = mpz_scan1(m, 0);  // the shortest form: an odd integer
  mpz_tdiv_q_2exp(m, m, zeros);
  e += static_cast<mpfr_exp_t>(zeros);
  char* digits = mpz_get_str(nullptr, 10, m);
  std::string text = digits;
  text += 'b';
  text += std::to_string(e);
  void (*release)(void*, std::size_t) = nullptr;
  // GMP allocated the digits, so its own release function must free them, given the size with the
  // terminator.
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(digits, std::char_traits<char>::length(digits) + 1);
  mpz_clear(m);
  return text;
}

Trace& current_trace() {
  // Steps run with no trace begun write here instead of through a null pointer.
  static Trace none;
  return trace != nullptr ? *trace : none;
}

void begin_trace(Trace& t) {
  // Nothing is reset: names and definitions continue from what t already holds.
  trace = &t;
}

void end_trace() {
  trace = nullptr;
}

Traced GappaSteps::square_to(int bits) {
  Traced z;
  z.bits = bits;
  z.width = bits;
  z.is_signed = false;
  if (bits != 64 && bits != 128) fail("a square of " + std::to_string(bits) + " bits");
  // The polynomial 0 + 1 z.
  z.exact = {Exact(), power_of_two(0)};
  // Rounding down matches the integer square's truncation; with width equal to bits, the goal is
  // [0, 1 - 2^-bits].
  return define(z, "z", "fixed<-" + std::to_string(bits) + ",dn>(g * g)", "g * g");
}

Traced GappaSteps::high_product(const Traced& a, const Traced& z) {
  // Dropping z's full width from the product leaves a's fraction bits only if all of z's bits are
  // fraction bits.
  if (z.bits != z.width || z.is_signed) fail("a high product with a factor not a fraction");
  Traced t = a;
  t.exact = multiply(a.exact, z.exact);
  return define(t, "t",
                "fixed<-" + std::to_string(a.bits) + ",dn>(" + a.name + " * " + z.name + ")",
                a.mirror + " * " + z.mirror);
}

TracedWide GappaSteps::scaled_product(Argument, const Traced& s, int bits) {
  // mantissa * s, mantissa in [2^63, 2^64), in [2^123, 2^127): s in [2^60, 2^63), and positive
  // for its conversion to the unsigned product.
  if (s.width != 64) fail("a scaled product of a value not of 64 bits");
  result(s, bits, 60, 63);
  return {};
}

TracedWide GappaSteps::jammed_product(Argument, const Traced& s, int bits) {
  // floor(mantissa * s / 2^64) in [2^123, 2^127): s in [2^124, 2^127).
  if (s.width != 128 || s.is_signed) fail("a jammed product of a value not of 128 bits");
  result(s, bits, 124, 127);
  Trace& t = current_trace();
  t.jammed_product = true;
  // With gm = mantissa / 2^64 in [1/2, 1), the product is gm s truncated to `bits` fraction
  // bits, and the jam adds at most one unit of the last.
  t.product = "r";
  // The names gm and jam are used but not defined here, so the script built from the trace must
  // bind them.
  t.definitions << "q = fixed<-" << bits << ",dn>(gm * " << s.name << ");\nr = q + jam;\n";
  return {};
}

TracedWide GappaSteps::wide(const Traced& s, int bits) {
  if (s.width == 64) {
    // The shift moves leading bits 59 to 62 up to 123 to 126.
    result(s, bits, 59, 63);  // s << 64
  } else {
    result(s, bits, 123, 127);
  }
  return {};
}

Traced operator+(const Traced& a, const Traced& b) {
  return sum(a, b, false);
}

Traced operator-(const Traced& a, const Traced& b) {
  return sum(a, b, true);
}

Traced operator+(const Traced& a, long long b) {
  return sum(a, integer(a, b), false);
}

Traced operator-(const Traced& a, long long b) {
  // The difference gets its own range goal, so an unsigned value that could drop below zero fails
  // to prove.
  return sum(a, integer(a, b), true);
}

}  // namespace sin_cos_proof

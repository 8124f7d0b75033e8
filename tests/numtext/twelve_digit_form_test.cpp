// The twelve digits are the exact digits of the value scaled in the real arithmetic, and the
// printed form stays within half a unit of its last digit of the real itself.
#include "twelve_digit_form.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "real/real.h"
#include "support/mpfr_real.h"

namespace kestrum::numtext {
namespace {

using real::Real;

// 10^m made from MPFR's nearest 10^(4 * floor(m / 4)) and real multiplications by ten.
Real scaling_power(int m) {
  mpfr_t base;
  mpfr_init2(base, testing::kRealPrecision);
  mpfr_ui_pow_ui(base, 10, static_cast<unsigned long>(m / 4 * 4), MPFR_RNDN);
  Real power = testing::real_from_mpfr(base);
  mpfr_clear(base);
  for (int i = 0; i < m % 4; ++i)
    power = real::mul(power, real::from_whole(10));
  return power;
}

struct Scaled {
  Real value;  // 1 <= value < 10
  int exponent;
};

constexpr int kMaxPower = 38;

// |v| scaled by 10^-x in the real arithmetic: divided by 10^x for x > 0, else multiplied.
std::optional<Real> scaled_by(Real v, int x) {
  if (x > kMaxPower || -x > kMaxPower) return std::nullopt;
  return x > 0 ? real::div(v.abs(), scaling_power(x)) : real::mul(v.abs(), scaling_power(-x));
}

bool in_first_decade(Real s) {
  return real::compare(s, real::from_whole(1)) >= 0 && real::compare(s, real::from_whole(10)) < 0;
}

// The ways the printer may have scaled v to a value of 1 to 10 at the exponent x it reports:
// by 10^x at once, or by 10^(x+1) and then times ten when that fell below 1.
std::vector<Scaled> scalings_at(Real v, int x) {
  std::vector<Scaled> ways;
  if (const auto s = scaled_by(v, x); s && in_first_decade(*s)) ways.push_back({*s, x});
  if (const auto s = scaled_by(v, x + 1)) {
    const Real tenfold = real::mul(*s, real::from_whole(10));
    if (real::compare(*s, real::from_whole(1)) < 0 && in_first_decade(tenfold)) {
      ways.push_back({tenfold, x});
    }
  }
  return ways;
}

// The first twelve decimal digits of s (1 <= s < 10), cut off, by MPFR.
std::string cut_digits(Real s) {
  mpfr_t value;
  mpfr_init2(value, testing::kRealPrecision);
  testing::real_to_mpfr(s, value);
  mpfr_exp_t exponent = 0;
  char* digits = mpfr_get_str(nullptr, &exponent, 10, kFormDigits, value, MPFR_RNDZ);
  std::string text = exponent == 1 ? digits : "bad exponent";
  mpfr_free_str(digits);
  mpfr_clear(value);
  return text;
}

// The 11-digit text from s: floor(s * 10^10 + 1/2) with GMP, halves away from zero.
std::string expected_text(bool negative, Scaled scaled) {
  mpz_t n;
  mpz_init(n);
  testing::set_uint64(n, scaled.value.significand());
  mpz_t ten_to_ten;
  mpz_init(ten_to_ten);
  mpz_ui_pow_ui(ten_to_ten, 10, 10);
  mpz_mul(n, n, ten_to_ten);
  mpz_clear(ten_to_ten);
  const int shift = Real::kSignificandBits - scaled.value.exponent();
  // floor((2 sig 10^10 + 2^shift) / 2^(shift + 1)), s being sig / 2^shift.
  mpz_mul_2exp(n, n, 1);
  mpz_t half;
  mpz_init(half);
  mpz_ui_pow_ui(half, 2, static_cast<unsigned long>(shift));
  mpz_add(n, n, half);
  mpz_clear(half);
  mpz_fdiv_q_2exp(n, n, static_cast<mp_bitcnt_t>(shift + 1));
  char buffer[32];
  mpz_get_str(buffer, 10, n);
  mpz_clear(n);
  std::string digits = buffer;
  int x = scaled.exponent;
  if (digits.size() == 12) {  // 10^11: the carry ran out of the first digit
    digits = "10000000000";
    ++x;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%c%c.%sE%c%02d", negative ? '-' : ' ', digits[0],
                digits.substr(1).c_str(), x < 0 ? '-' : '+', x < 0 ? -x : x);
  return text;
}

// |printed - v| within half a unit of the 11th digit, plus the scaling's few roundings.
bool close_to(const std::string& printed, Real v) {
  mpfr_t p, exact, bound;
  mpfr_inits2(256, p, exact, bound, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(p, printed.c_str(), 10, MPFR_RNDN);
  testing::real_to_mpfr(v, exact);
  mpfr_sub(p, p, exact, MPFR_RNDN);
  mpfr_abs(p, p, MPFR_RNDN);
  mpfr_abs(bound, exact, MPFR_RNDN);
  mpfr_mul_d(bound, bound, 5.1e-11, MPFR_RNDN);
  const bool close = mpfr_lessequal_p(p, bound) != 0;
  mpfr_clears(p, exact, bound, static_cast<mpfr_ptr>(nullptr));
  return close;
}

std::string form_digits(const TwelveDigitForm& form) {
  std::string text;
  for (const auto d : form.digits)
    text += static_cast<char>('0' + d);
  return text;
}

void check(Real v) {
  const TwelveDigitForm form = twelve_digit_form(v);
  // The digits are those of one of the scalings at the form's exponent.
  std::optional<Scaled> scaled;
  for (const Scaled& way : scalings_at(v, form.exponent)) {
    if (cut_digits(way.value) == form_digits(form)) scaled = way;
  }
  ASSERT_TRUE(scaled) << form_digits(form) << "E" << form.exponent << " for "
                      << testing::describe(v);
  ASSERT_EQ(form.negative, v.negative());
  const std::string printed(real_to_text(v, 11).view());
  ASSERT_EQ(printed, expected_text(v.negative(), *scaled)) << testing::describe(v);
  ASSERT_TRUE(close_to(printed, v)) << printed << " for " << testing::describe(v);
}

TEST(TwelveDigitForm, MatchesTheExactDigitsOfTheScaledValueForRandomReals) {
  std::mt19937_64 random(20240613);
  std::uniform_int_distribution<int> exponent(Real::kMinExponent, Real::kMaxExponent);
  std::uniform_int_distribution<std::uint64_t> significand(Real::kHiddenBit, Real::kSignificandMax);
  for (int i = 0; i < 20000; ++i) {
    check(Real::from_parts((random() & 1u) != 0, exponent(random), significand(random)));
  }
}

// The ends of every binade are where an estimate of the decimal exponent would go wrong.
TEST(TwelveDigitForm, HoldsAtBothEndsOfEveryBinade) {
  for (int b = Real::kMinExponent; b <= Real::kMaxExponent; ++b) {
    check(Real::from_parts(false, b, Real::kHiddenBit));
    check(Real::from_parts(true, b, Real::kSignificandMax));
  }
}

TEST(TwelveDigitForm, ZeroIsTwelveZerosAtExponentZero) {
  const TwelveDigitForm form = twelve_digit_form(Real{});
  EXPECT_EQ(form_digits(form), std::string(12, '0'));
  EXPECT_EQ(form.exponent, 0);
  EXPECT_FALSE(form.negative);
}

}  // namespace
}  // namespace kestrum::numtext

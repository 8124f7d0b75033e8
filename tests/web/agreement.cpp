// Prints what the arithmetic makes of a seeded stream of cases, one line a case: the real's
// operations, both stages of the sine and cosine kernels and their rounding, the printer and
// the whole computation. Built natively, for the web and for Windows, the outputs must be the same
// bytes.
//
// Usage: agreement SEED COUNT
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/computation.h"
#include "numtext/numtext.h"
#include "real/real.h"
#include "sin_cos_kernel.h"

namespace {

using kestrum::real::Real;
namespace real = kestrum::real;
namespace detail = kestrum::real::detail;

/// splitmix64: the same stream from the same seed on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int in(int low, int high) {  // low..high, both included
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool coin() { return (next() & 1) != 0; }

 private:
  std::uint64_t state_;
};

/// Significands that sit on the rounding edges as well as plain random ones.
std::uint64_t random_significand(Random& random) {
  const std::uint64_t bits = random.next() & (Real::kSignificandMax >> 1);
  switch (random.in(0, 7)) {
    case 0:
      return Real::kHiddenBit | (bits & 0xFF);  // just above a power of two
    case 1:
      return Real::kSignificandMax - (bits & 0xFF);  // just below one
    default:
      return Real::kHiddenBit | bits;
  }
}

Real random_real(Random& random, int min_exponent, int max_exponent) {
  if (random.in(0, 63) == 0) return Real{};
  // One draw a statement: the order of a call's arguments differs between compilers.
  const bool negative = random.coin();
  const int exponent = random.in(min_exponent, max_exponent);
  return Real::from_parts(negative, exponent, random_significand(random));
}

/// Text, appended to one line.
class Line {
 public:
  void add(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc(' ', stdout);
  }
  void add(Real r) {
    std::printf("%c%d:%010" PRIx64 " ", r.negative() ? '-' : '+', r.exponent(), r.significand());
  }
  void add(std::int64_t value) { std::printf("%" PRId64 " ", value); }
  void add(detail::Wide w) {
    std::printf("%016" PRIx64 "%016" PRIx64 "/%d ", static_cast<std::uint64_t>(w.significand >> 64),
                static_cast<std::uint64_t>(w.significand), w.exponent);
  }
  ~Line() { std::fputc('\n', stdout); }
};

void operations(Random& random) {
  // Exponents that no product or quotient can take out of range: no run-time error.
  const Real a = random_real(random, -62, 62);
  const Real b = random_real(random, -62, 62);
  const Real whole = random_real(random, -4, 30);  // rounds within 32 bits
  Line line;
  line.add("ops");
  line.add(a);
  line.add(b);
  line.add(real::add(a, b));
  line.add(real::sub(a, b));
  line.add(real::mul(a, b));
  if (!b.is_zero()) line.add(real::div(a, b));
  line.add(real::sqrt(a.abs()));
  line.add(std::int64_t{real::compare(a, b)});
  line.add(whole);
  line.add(std::int64_t{real::round(whole)});
  line.add(std::int64_t{real::trunc(whole)});
}

void sine_and_cosine(Random& random) {
  const Real x = random_real(random, Real::kMinExponent, Real::kMaxExponent);
  const Real near = random_real(random, -8, 12);  // the whole-degree range of the dialogue
  Line line;
  line.add("sincos");
  line.add(x);
  line.add(real::sin(x));
  line.add(real::cos(x));
  line.add(near);
  line.add(real::sin(near));
  line.add(real::cos(near));
}

void kernel_stages(Random& random) {
  // 0 < g <= 1/4: a 64-bit fraction below 1/4, or 1/4 itself now and then.
  detail::Fraction g{random.next() | (std::uint64_t{1} << 63), random.in(-64, -2)};
  if (random.in(0, 255) == 0) g = {std::uint64_t{1} << 63, -1};
  const bool negative = random.coin();
  Line line;
  line.add("stages");
  line.add(static_cast<std::int64_t>(g.mantissa >> 1));
  line.add(std::int64_t{g.exponent});
  line.add(detail::sin_pi_fast(g));
  line.add(detail::cos_pi_fast(g));
  line.add(detail::sin_pi_accurate(g));
  line.add(detail::cos_pi_accurate(g));
  line.add(detail::sin_pi_kernel(negative, g));
  line.add(detail::cos_pi_kernel(negative, g));
}

void printer(Random& random) {
  const Real r = random_real(random, Real::kMinExponent, Real::kMaxExponent);
  const int digits = random.in(2, 11);
  const auto whole = static_cast<std::int32_t>(static_cast<std::uint32_t>(random.next()));
  Line line;
  line.add("text");
  line.add(r);
  line.add(kestrum::numtext::real_to_text(r, digits).view());
  line.add(kestrum::numtext::whole_to_text(whole).view());
}

std::int16_t random_answer(Random& random) {
  // Small values and whole turns as often as the full 16-bit range.
  switch (random.in(0, 3)) {
    case 0:
      return static_cast<std::int16_t>(random.in(-400, 400));
    case 1:
      return static_cast<std::int16_t>(random.in(-50, 50) * 90);
    default:
      return static_cast<std::int16_t>(random.in(-32768, 32767));
  }
}

/// The sine sum as the computation forms it, to leave out the answers that stop the program
/// with run-time error 200 before it prints anything.
bool sine_sum_is_zero(const kestrum::app::Answers& a) {
  const Real term_a = real::mul(real::from_whole(a.magnitude_a),
                                real::sin(kestrum::app::radians(real::from_whole(a.degrees_a))));
  const Real term_b = real::mul(real::from_whole(a.magnitude_b),
                                real::sin(kestrum::app::radians(real::from_whole(a.degrees_b))));
  return real::add(term_a, term_b).is_zero();
}

void computation(Random& random) {
  const kestrum::app::Answers answers{random_answer(random), random_answer(random),
                                      random_answer(random), random_answer(random)};
  Line line;
  line.add("vectors");
  for (const std::int16_t answer :
       {answers.magnitude_a, answers.degrees_a, answers.magnitude_b, answers.degrees_b}) {
    line.add(std::int64_t{answer});
  }
  if (sine_sum_is_zero(answers)) return;
  const kestrum::app::Resultant r = kestrum::app::compute(answers);
  line.add(r.cosine_sum);
  line.add(r.sine_sum);
  line.add(std::int64_t{r.length});
  line.add(r.direction_ratio);
  line.add(kestrum::numtext::real_to_text(r.direction_ratio, 2).view());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: agreement SEED COUNT\n", stderr);
    return 2;
  }
#ifdef _WIN32
  // Line feeds as they are: the C library would make them carriage return and line feed.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  Random random(std::strtoull(argv[1], nullptr, 0));
  const long count = std::strtol(argv[2], nullptr, 0);
  for (long i = 0; i < count; ++i) {
    operations(random);
    sine_and_cosine(random);
    kernel_stages(random);
    printer(random);
    computation(random);
  }
  std::puts("end");
  return 0;
}

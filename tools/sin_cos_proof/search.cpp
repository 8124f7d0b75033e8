// Exhaustive search of the sine and cosine kernels' arguments for results near a midpoint.
//
// Domain: every 40-bit real g in (0, 1/4] (the reduction hands the kernels nothing else: g = t
// for |t| < 1/4, and g = |f| or 1/2 - |f|, multiples of 2^-41, otherwise), for y = sin(pi g) and
// y = cos(pi g). For each g it bounds the distance d of y, in units of its last place, to the
// nearest midpoint between two neighbouring reals, and writes every case with |d| < delta
// (default 2^-36) with its exact d.
//
// Method. The binade [2^(e-1), 2^e) of g, e = -127 .. -2, holds g = m 2^-q, q = 40 - e, for the
// 2^39 integers m in [2^39, 2^40); it is split where y crosses a power of two, so that in each
// segment y lies in one binade [2^(E-1), 2^E) and v(m) = y 2^(40-E) has the reals at integers
// and the midpoints at half-integers: d = frac(v) - 1/2. A segment is cut into chunks of at
// most 2^24 arguments. At each chunk's centre m_c MPFR gives, to 256 bits, the Taylor
// coefficients c_j = v^(j)(m_c) / j!, j <= 5; with w = pi 2^-q every derivative of v is at most
// 2^(40-E) w^j, which bounds the Taylor remainder over the chunk. A chunk is cut into blocks of
// n = 2^k arguments, k the largest with max|v''| / 2 (n/2)^2 <= 2^-16; on a block, v is the line
// L(i) = v(x) + v'(x) (i - n/2) around its centre x to within that remainder, and the block's
// arguments with |frac(L(i)) - 1/2| <= T are found without visiting the others, by the
// Euclid-like recursion for the least i with (A + B i) mod M in an interval (M = 2^63, A and B
// the line's fractional parts): T is delta plus every error of the line (the block's quadratic
// remainder, the chunk's Taylor remainder, and the fixed-point and long double errors of
// evaluating the chunk's polynomial). Each argument found is evaluated on the chunk's polynomial
// (error below 2^-50) and, where that leaves |d| < delta possible, exactly with MPFR.
//
// Its own error: none is assumed. Every bound above is computed per segment and chunk from
// these majorants (their values are printed), and at every chunk's end the polynomial, carried
// there, is compared with MPFR: the largest difference measured over the whole search is
// printed and must stay below the bound used (the search fails otherwise). It counts what it
// covered from the blocks it evaluated, not from the ranges it was given: the segments must tile
// each binade, and each chunk's blocks must hold its arguments exactly once; a block skipped or a
// chunk searched twice fails the search. `--validate` compares
// the search with MPFR at every argument of windows at the ends of chunks, with a wide delta.
//
// Run time: about 30 seconds with 10 threads on a shared 15-core machine, for the 1.4 * 10^14
// arguments (2^39 in each of 126 binades, both functions, and 1/4) in 2.3 * 10^8 blocks; other
// chunk and block sizes (2^21, 2^-22) give the same table in 3 minutes. The nearest result is
// sin(pi g) for g = 0x8b26f118a2 2^-71, 2^-49.38 of a unit from a midpoint.
//
// Usage: search [--threads N] [--log2-delta D] [--validate] > table
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mp.h"
#include "real/wide.h"

namespace {

using kestrum::real::i128;
using kestrum::real::u128;

constexpr int kPrecision = 256;
constexpr int kDegree = 5;
constexpr int kChunkLog = 24;
constexpr int kMinBinade = -127;  // g >= 2^-128, the smallest real
constexpr int kMaxBinade = -2;    // g < 1/4; 1/4 itself apart
constexpr std::uint64_t kFirstM = std::uint64_t{1} << 39;
constexpr std::uint64_t kEndM = std::uint64_t{1} << 40;
constexpr long double kLineRemainder = 0x1p-16L;  // the blocks' quadratic remainder, at most
constexpr std::uint64_t kModulus = std::uint64_t{1} << 63;
constexpr std::uint64_t kMask = kModulus - 1;

enum class Function { kSin, kCos };

const char* name_of(Function f) {
  return f == Function::kSin ? "sin" : "cos";
}

struct Case {
  Function function;
  std::uint64_t m;
  int q;
  double distance;  // frac(v) - 1/2, in units of the last place
};

using Mp = BasicMp<kPrecision>;

void eval(Function f, mpfr_ptr y, mpfr_srcptr g, mpfr_rnd_t rnd) {
  if (f == Function::kSin) {
    mpfr_sinpi(y, g, rnd);
  } else {
    mpfr_cospi(y, g, rnd);
  }
}

// The binade E of y = F(m 2^-q), y in [2^(E-1), 2^E): from y rounded toward zero, which never
// reaches the next power of two.
int output_binade(Function f, std::uint64_t m, int q) {
  Mp g, y;
  mpfr_set_ui_2exp(*g, m, -q, MPFR_RNDN);
  eval(f, *y, *g, MPFR_RNDZ);
  return static_cast<int>(mpfr_get_exp(*y));
}

// frac(v) - 1/2 exactly to 256 bits, as a long double; v = F(m 2^-q) 2^(40-E).
long double exact_distance(Function f, std::uint64_t m, int q, int E) {
  Mp g, y;
  mpfr_set_ui_2exp(*g, m, -q, MPFR_RNDN);
  eval(f, *y, *g, MPFR_RNDN);
  mpfr_mul_2si(*y, *y, 40 - E, MPFR_RNDN);
  mpfr_frac(*y, *y, MPFR_RNDN);
  mpfr_sub_d(*y, *y, 0.5, MPFR_RNDN);
  return mpfr_get_ld(*y, MPFR_RNDN);
}

// x mod 1 as a fraction times 2^128.
u128 fraction128(mpfr_srcptr x) {
  Mp f;
  mpfr_frac(*f, x, MPFR_RNDN);  // exact, sign of x
  if (mpfr_sgn(*f) < 0) mpfr_add_ui(*f, *f, 1, MPFR_RNDN);
  mpfr_mul_2ui(*f, *f, 64, MPFR_RNDN);
  const std::uint64_t high = mpfr_get_ui(*f, MPFR_RNDZ);
  mpfr_sub_ui(*f, *f, high, MPFR_RNDN);
  mpfr_mul_2ui(*f, *f, 64, MPFR_RNDN);
  const std::uint64_t low = mpfr_get_ui(*f, MPFR_RNDZ);
  return (u128{high} << 64) | low;
}

// The least x in [0, x_max] with l <= (a x) mod M <= r, or kNone; 0 <= a < M, 0 <= l <= r < M.
// Every solution has a x >= l, so x >= ceil(l / a); if that multiple of a is not in [l, r], a
// solution wraps: a x - M y in [l, r] for some y >= 1, i.e. (M y) mod a in
// [a - r mod a, a - l mod a] (no multiple of a lies in [l, r]), the same problem with (M mod a,
// a) in place of (a, M); the least y gives the least x = ceil((l + M y) / a).
constexpr std::uint64_t kNone = ~std::uint64_t{0};

std::uint64_t least_in_interval(std::uint64_t a, std::uint64_t modulus, std::uint64_t l,
                                std::uint64_t r, std::uint64_t x_max) {
  if (l == 0) return 0;
  if (a == 0) return kNone;
  const std::uint64_t k = l / a + (l % a != 0);
  if (k > x_max) return kNone;
  if (u128{a} * k <= r) return k;
  const u128 reach = u128{a} * x_max;
  if (reach < u128{l} + modulus) return kNone;
  const auto y_max = static_cast<std::uint64_t>((reach - l) / modulus);
  const std::uint64_t y =
      least_in_interval(modulus % a, a, (a - r % a) % a, (a - l % a) % a, y_max);
  if (y == kNone) return kNone;
  const u128 x = (u128{l} + u128{modulus} * y + a - 1) / a;
  return x > x_max ? kNone : static_cast<std::uint64_t>(x);
}

// Calls hit(i) for every i in [0, n) with (start + step i) mod M within `half_width` of M/2.
template <typename Hit>
void find_near_half(std::uint64_t start, std::uint64_t step, std::uint64_t n,
                    std::uint64_t half_width, Hit&& hit) {
  const std::uint64_t low = (kModulus / 2 - half_width) & kMask;
  const std::uint64_t width = 2 * half_width;
  std::uint64_t base = 0;
  while (base < n) {
    // (step x + b) mod M <= width, b = start + step base - low.
    const std::uint64_t b = (start + step * base - low) & kMask;
    std::uint64_t x;
    if (b <= width) {
      x = 0;
    } else {
      x = least_in_interval(step & kMask, kModulus, kModulus - b, kModulus - b + width,
                            n - 1 - base);
      if (x == kNone) return;
    }
    hit(base + x);
    base += x + 1;
  }
}

struct Segment {
  Function function;
  int q;
  int E;                // output binade
  std::uint64_t first;  // m range [first, end)
  std::uint64_t end;
  std::uint64_t block;  // block length n
  long double block_remainder;
};

struct Totals {
  std::atomic<std::uint64_t> points{0};
  std::atomic<std::uint64_t> blocks{0};
  std::atomic<std::uint64_t> hits{0};
  std::atomic<std::uint64_t> exact_evaluations{0};
  std::mutex mutex;
  double worst_measured_over_bound = 0;  // chunk-end check: measured / bound
  long double worst_threshold = 0;       // the largest T used, beyond delta
  long double worst_point_error = 0;     // the largest error of the chunks' polynomials
  bool failed = false;
  std::vector<Case> cases;
};

// max |F''| over the segment, |F| = |sin| or |cos| at pi g: for the sine |sin y| <= y.
long double second_derivative_bound(const Segment& s) {
  const long double w = std::ldexp(3.1415926535897932385L, -s.q);
  const long double f2 =
      s.function == Function::kSin ? std::min(1.0L, w * static_cast<long double>(s.end)) : 1.0L;
  return std::ldexp(w * w * f2, 40 - s.E);
}

class ChunkSearch {
 public:
  ChunkSearch(const Segment& s, std::uint64_t first, std::uint64_t end, long double delta,
              Totals& totals, std::vector<Case>& out)
      : s_(s), first_(first), end_(end), delta_(delta), totals_(totals), out_(out) {}

  // Searches [from, to); returns how many arguments the blocks it evaluated hold.
  std::uint64_t run(std::uint64_t from, std::uint64_t to) {
    centre_ = first_ + (end_ - first_) / 2;
    coefficients();
    const auto h = static_cast<long double>(std::max(centre_ - first_, end_ - centre_));
    // The Taylor remainders of v and v' over the chunk: |v^(6)| <= 2^(40-E) w^6.
    const long double w = std::ldexp(3.1415926535897932385L, -s_.q);
    const long double w6 = std::ldexp(std::pow(w * h, 6.0L), 40 - s_.E);
    taylor_ = w6 / 720 * 1.0001L;
    taylor_slope_ = w6 / h / 120 * 1.0001L;
    // The long double Horner sums: fewer than 16 roundings of 2^-64 of the sum of magnitudes.
    long double sum = 0, slope_sum = 0;
    for (int j = 2; j <= kDegree; ++j) {
      sum += std::fabs(c_[j]) * std::pow(h, static_cast<long double>(j));
      slope_sum += j * std::fabs(c_[j]) * std::pow(h, static_cast<long double>(j - 1));
    }
    const long double ld_error = 16 * 0x1p-64L * sum + 0x1p-64L;
    const long double ld_slope_error = 16 * 0x1p-64L * slope_sum + 0x1p-64L;
    // Per argument, on the polynomial: the long double part, the 128-bit fractions of c_0 and
    // c_1 x (2^-128 (1 + h)), the Taylor remainder, the sum's cut to 64 bits; MPFR's own 256-bit
    // errors (below 2^-200) are inside the margins.
    point_error_ = ld_error + taylor_ + 0x1p-63L;
    const long double half_n = static_cast<long double>(s_.block) / 2;
    // The line: the value at the centre truncated to 63 bits (2^-63), its slope likewise and
    // with the slope's remainder, times the distance from the centre.
    const long double line_error = point_error_ + 0x1p-63L +
                                   half_n * (0x1p-63L + ld_slope_error + taylor_slope_) +
                                   s_.block_remainder;
    const long double threshold = delta_ + line_error;
    {
      std::lock_guard lock(totals_.mutex);
      totals_.worst_threshold = std::max(totals_.worst_threshold, line_error);
      totals_.worst_point_error = std::max(totals_.worst_point_error, point_error_);
    }
    const auto half_width = static_cast<std::uint64_t>(std::ldexp(threshold, 63)) + 1;
    std::uint64_t blocks = 0, hits = 0, covered = 0;
    for (std::uint64_t b = from; b < to; b += s_.block) {
      const std::uint64_t n = std::min<std::uint64_t>(s_.block, to - b);
      covered += n;
      const auto x = static_cast<std::int64_t>(b + n / 2 - centre_);
      const u128 value = value_at(x);
      const u128 slope = slope_at(x);
      const auto a = static_cast<std::uint64_t>(value >> 65);
      const auto step = static_cast<std::uint64_t>(slope >> 65);
      const std::uint64_t start = (a - step * (n / 2)) & kMask;
      ++blocks;
      find_near_half(start, step, n, half_width, [&](std::uint64_t i) {
        ++hits;
        check(b + i);
      });
    }
    measure_end();
    totals_.points += covered;
    totals_.blocks += blocks;
    totals_.hits += hits;
    return covered;
  }

 private:
  void coefficients() {
    Mp g, sine, cosine, w, term, scale;
    mpfr_set_ui_2exp(*g, centre_, -s_.q, MPFR_RNDN);
    mpfr_sinpi(*sine, *g, MPFR_RNDN);
    mpfr_cospi(*cosine, *g, MPFR_RNDN);
    mpfr_const_pi(*w, MPFR_RNDN);
    mpfr_mul_2si(*w, *w, -s_.q, MPFR_RNDN);
    mpfr_set_ui_2exp(*scale, 1, 40 - s_.E, MPFR_RNDN);
    // F^(j) cycles: sin -> cos -> -sin -> -cos; cos -> -sin -> -cos -> sin.
    for (int j = 0; j <= kDegree; ++j) {
      const int phase = (j + (s_.function == Function::kCos ? 1 : 0)) % 4;
      mpfr_set(*term, phase % 2 == 0 ? *sine : *cosine, MPFR_RNDN);
      if (phase >= 2) mpfr_neg(*term, *term, MPFR_RNDN);
      mpfr_mul(*term, *term, *scale, MPFR_RNDN);
      if (j == 0) fraction0_ = fraction128(*term);
      if (j == 1) fraction1_ = fraction128(*term);
      c_[j] = mpfr_get_ld(*term, MPFR_RNDN);
      mpfr_mul(*scale, *scale, *w, MPFR_RNDN);
      mpfr_div_ui(*scale, *scale, static_cast<unsigned long>(j + 1), MPFR_RNDN);
    }
  }

  static u128 fraction_of(long double x) {  // x mod 1 times 2^128, to 2^-64
    const long double f = x - std::floor(x);
    return u128{static_cast<std::uint64_t>(std::ldexp(f, 64))} << 64;
  }

  // v(m_c + x) mod 1, times 2^128.
  u128 value_at(std::int64_t x) const {
    const auto t = static_cast<long double>(x);
    const long double rest = t * t * (c_[2] + t * (c_[3] + t * (c_[4] + t * c_[5])));
    return fraction0_ + fraction1_ * static_cast<u128>(static_cast<i128>(x)) + fraction_of(rest);
  }

  // v'(m_c + x) mod 1, times 2^128.
  u128 slope_at(std::int64_t x) const {
    const auto t = static_cast<long double>(x);
    const long double rest = t * (2 * c_[2] + t * (3 * c_[3] + t * (4 * c_[4] + t * 5 * c_[5])));
    return fraction1_ + fraction_of(rest);
  }

  static long double centred(u128 fraction) {  // frac - 1/2 in [-1/2, 1/2)
    return std::ldexp(static_cast<long double>(fraction >> 64), -64) - 0.5L;
  }

  void check(std::uint64_t m) {
    const long double near = centred(value_at(static_cast<std::int64_t>(m - centre_)));
    if (std::fabs(near) > delta_ + point_error_) return;
    ++totals_.exact_evaluations;
    const long double d = exact_distance(s_.function, m, s_.q, s_.E);
    if (std::fabs(near - d) > point_error_ + 0x1p-60L) fail("polynomial off at a hit", m);
    if (std::fabs(d) < delta_) out_.push_back({s_.function, m, s_.q, static_cast<double>(d)});
  }

  // The polynomial at the chunk's last argument against MPFR.
  void measure_end() {
    const std::uint64_t m = end_ - 1;
    const long double near = centred(value_at(static_cast<std::int64_t>(m - centre_)));
    const long double d = exact_distance(s_.function, m, s_.q, s_.E);
    long double diff = std::fabs(near - d);
    diff = std::min(diff, 1 - diff);  // mod 1
    std::lock_guard lock(totals_.mutex);
    totals_.worst_measured_over_bound = std::max(
        totals_.worst_measured_over_bound, static_cast<double>(diff / (point_error_ + 0x1p-60L)));
    if (diff > point_error_ + 0x1p-60L) {
      std::fprintf(stderr, "chunk end off: %s m=%" PRIx64 " q=%d diff %Lg bound %Lg\n",
                   name_of(s_.function), m, s_.q, diff, point_error_);
      totals_.failed = true;
    }
  }

  void fail(const char* what, std::uint64_t m) {
    std::lock_guard lock(totals_.mutex);
    std::fprintf(stderr, "%s: %s m=%" PRIx64 " q=%d\n", what, name_of(s_.function), m, s_.q);
    totals_.failed = true;
  }

  const Segment& s_;
  std::uint64_t first_, end_, centre_ = 0;
  long double delta_;
  Totals& totals_;
  std::vector<Case>& out_;
  u128 fraction0_ = 0, fraction1_ = 0;
  long double c_[kDegree + 1] = {};
  long double taylor_ = 0, taylor_slope_ = 0, point_error_ = 0;
};

std::vector<Segment> segments() {
  std::vector<Segment> all;
  for (const Function f : {Function::kSin, Function::kCos}) {
    for (int e = kMinBinade; e <= kMaxBinade; ++e) {
      const int q = 40 - e;
      std::uint64_t first = kFirstM;
      while (first < kEndM) {
        // The output binade is monotonic in m: the least m with another binade, by bisection.
        const int E = output_binade(f, first, q);
        std::uint64_t lo = first, hi = kEndM;  // binade E on [first, lo], unknown up to hi
        while (hi - lo > 1) {
          const std::uint64_t mid = lo + (hi - lo) / 2;
          (output_binade(f, mid, q) == E ? lo : hi) = mid;
        }
        Segment s{f, q, E, first, hi, 0, 0};
        const long double f2 = second_derivative_bound(s);
        std::uint64_t n = std::uint64_t{1} << kChunkLog;
        while (n > 2 && f2 / 2 * (n / 2.0L) * (n / 2.0L) > kLineRemainder)
          n /= 2;
        s.block = n;
        s.block_remainder = f2 / 2 * (n / 2.0L) * (n / 2.0L);
        all.push_back(s);
        first = hi;
      }
    }
  }
  return all;
}

// A chunk [first, end) of a segment, searched over [from, to) within it (all of it but when
// validating).
struct Work {
  std::size_t segment;
  std::uint64_t first, end;
  std::uint64_t from = 0, to = ~std::uint64_t{0};
};

// covered[i] gets the arguments of work[i] that the search evaluated, added up over every time it
// searched it.
void run_search(const std::vector<Segment>& segs, const std::vector<Work>& work, long double delta,
                int threads, Totals& totals, std::vector<std::uint64_t>& covered,
                bool progress = false) {
  covered.assign(work.size(), 0);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::vector<Case> found;
      for (std::size_t i; (i = next++) < work.size();) {
        if (progress && i % (work.size() / 20 + 1) == 0) {
          std::fprintf(stderr, "%zu%% of the chunks begun\n", i * 100 / work.size());
        }
        const Work& w = work[i];
        // Each item is taken by one thread, so its slot needs no lock.
        covered[i] += ChunkSearch(segs[w.segment], w.first, w.end, delta, totals, found)
                          .run(std::max(w.from, w.first), std::min(w.to, w.end));
      }
      std::lock_guard lock(totals.mutex);
      totals.cases.insert(totals.cases.end(), found.begin(), found.end());
    });
  }
  for (auto& t : pool)
    t.join();
}

std::vector<Work> chunks(const std::vector<Segment>& segs) {
  std::vector<Work> work;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    for (std::uint64_t b = segs[i].first; b < segs[i].end; b += std::uint64_t{1} << kChunkLog) {
      work.push_back({i, b, std::min(segs[i].end, b + (std::uint64_t{1} << kChunkLog))});
    }
  }
  return work;
}

// Whether the search evaluated every argument of the domain once: the segments of each function
// and binade of g tile [2^39, 2^40), the chunks tile each segment, and every chunk's blocks held
// exactly its arguments, no more (a chunk searched twice) and no fewer (a block skipped).
bool covers_the_domain(const std::vector<Segment>& segs, const std::vector<Work>& work,
                       const std::vector<std::uint64_t>& covered) {
  bool ok = true;
  std::uint64_t total = 0, next_m = kEndM;
  std::size_t tilings = 0;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (next_m == kEndM) {
      next_m = kFirstM;
      ++tilings;
    }
    if (segs[i].first != next_m || segs[i].end <= segs[i].first) {
      std::fprintf(stderr, "segment %zu does not continue its binade\n", i);
      ok = false;
    }
    next_m = segs[i].end;
  }
  const std::size_t binades = 2 * static_cast<std::size_t>(kMaxBinade - kMinBinade + 1);
  if (next_m != kEndM || tilings != binades) {
    std::fprintf(stderr, "the segments tile %zu binades, not the %zu of the domain\n", tilings,
                 binades);
    ok = false;
  }
  std::vector<std::uint64_t> segment_covered(segs.size(), 0);
  for (std::size_t i = 0; i < work.size(); ++i) {
    const std::uint64_t size = work[i].end - work[i].first;
    if (covered[i] != size) {
      std::fprintf(stderr, "chunk %zu: %" PRIu64 " arguments evaluated of its %" PRIu64 "\n", i,
                   covered[i], size);
      ok = false;
    }
    segment_covered[work[i].segment] += covered[i];
    total += covered[i];
  }
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (segment_covered[i] != segs[i].end - segs[i].first) {
      std::fprintf(stderr, "segment %zu: %" PRIu64 " arguments evaluated of its %" PRIu64 "\n", i,
                   segment_covered[i], segs[i].end - segs[i].first);
      ok = false;
    }
  }
  std::fprintf(stderr,
               "coverage: %zu segments in %zu binades, %zu chunks, %" PRIu64
               " arguments evaluated once each: %s\n",
               segs.size(), tilings, work.size(), total, ok ? "the whole domain" : "INCOMPLETE");
  return ok;
}

bool self_test_solver() {
  std::uint64_t state = 0x9e3779b97f4a7c15;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const std::uint64_t start = next() & kMask;
    const std::uint64_t step = trial % 3 == 0 ? (next() & 0xffff) : next() & kMask;
    const std::uint64_t n = 1 + next() % 3000;
    const std::uint64_t half_width = (next() & kMask) >> (1 + next() % 20);
    std::vector<std::uint64_t> want, got;
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::uint64_t v = (start + step * i) & kMask;
      const std::uint64_t off = v > kModulus / 2 ? v - kModulus / 2 : kModulus / 2 - v;
      if (off <= half_width) want.push_back(i);
    }
    find_near_half(start, step, n, half_width, [&](std::uint64_t i) { got.push_back(i); });
    if (want != got) {
      std::fprintf(stderr, "solver self-test failed at trial %d\n", trial);
      return false;
    }
  }
  return true;
}

// Every argument of windows at both ends of the first chunk of every segment (where the chunk's
// polynomial is farthest from its centre) and at the end of its last, against MPFR with a wide
// delta: the search must find exactly the arguments MPFR puts within it.
bool validate(const std::vector<Segment>& segs, int threads) {
  const long double delta = 0x1p-12L;
  constexpr std::uint64_t kWindow = 1 << 12;
  const std::vector<Work> all = chunks(segs);
  std::vector<Work> work;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i == 0 || all[i].segment != all[i - 1].segment) {
      work.push_back(
          {all[i].segment, all[i].first, all[i].end, all[i].first, all[i].first + kWindow});
      work.push_back({all[i].segment, all[i].first, all[i].end, all[i].end - kWindow, all[i].end});
    }
    if (i + 1 == all.size() || all[i].segment != all[i + 1].segment) {
      work.push_back({all[i].segment, all[i].first, all[i].end, all[i].end - kWindow, all[i].end});
    }
  }
  Totals totals;
  std::vector<std::uint64_t> covered;
  run_search(segs, work, delta, threads, totals, covered);
  using Key = std::pair<std::uint64_t, int>;
  std::vector<Key> got, want;
  for (const Case& c : totals.cases) {
    got.push_back({c.m, c.q * 2 + (c.function == Function::kCos)});
  }
  std::mutex mutex;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < work.size();) {
        const Segment& s = segs[work[i].segment];
        for (std::uint64_t m = std::max(work[i].from, work[i].first);
             m < std::min(work[i].to, work[i].end); ++m) {
          if (std::fabs(exact_distance(s.function, m, s.q, s.E)) < delta) {
            std::lock_guard lock(mutex);
            want.push_back({m, s.q * 2 + (s.function == Function::kCos)});
          }
        }
      }
    });
  }
  for (auto& t : pool)
    t.join();
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  const bool agree = got == want && !totals.failed;
  std::fprintf(stderr,
               "validation: %zu windows, %" PRIu64 " arguments, %zu within 2^-12, search %s\n",
               work.size(), totals.points.load(), want.size(), agree ? "agrees" : "DISAGREES");
  return agree;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 10;
  double log2_delta = -36;
  bool validation = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--log2-delta") && i + 1 < argc) {
      log2_delta = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--validate")) {
      validation = true;
    } else {
      std::fprintf(stderr, "usage: %s [--threads N] [--log2-delta D] [--validate]\n", argv[0]);
      return 2;
    }
  }
  if (!self_test_solver()) return 1;
  const std::vector<Segment> segs = segments();
  if (validation) return validate(segs, threads) ? 0 : 1;

  const long double delta = std::ldexp(1.0L, static_cast<int>(log2_delta));
  Totals totals;
  const std::vector<Work> work = chunks(segs);
  std::vector<std::uint64_t> covered;
  run_search(segs, work, delta, threads, totals, covered, true);
  const bool complete = covers_the_domain(segs, work, covered);
  // g = 1/4 = 2^40 2^-42, the one argument outside the binades.
  for (const Function f : {Function::kSin, Function::kCos}) {
    const int E = output_binade(f, kEndM, 42);
    const long double d = exact_distance(f, kEndM, 42, E);
    std::fprintf(stderr, "%s(pi/4): %.3Le from a midpoint\n", name_of(f), d);
    if (std::fabs(d) < delta) totals.cases.push_back({f, kEndM, 42, static_cast<double>(d)});
    ++totals.points;
  }
  std::sort(totals.cases.begin(), totals.cases.end(), [](const Case& a, const Case& b) {
    if (a.function != b.function) return a.function < b.function;
    if (a.q != b.q) return a.q > b.q;
    return a.m < b.m;
  });
  const std::uint64_t expected = 2 * ((kMaxBinade - kMinBinade + 1) * kFirstM + 1);
  std::fprintf(stderr,
               "searched %" PRIu64 " arguments (expected %" PRIu64 "), %" PRIu64 " blocks, %" PRIu64
               " near the line's band, %" PRIu64
               " evaluated exactly; largest error allowance beyond delta %.3Le, of the polynomials "
               "%.3Le; chunk ends: measured error at most %.3f of the bound\n",
               totals.points.load(), expected, totals.blocks.load(), totals.hits.load(),
               totals.exact_evaluations.load(), totals.worst_threshold, totals.worst_point_error,
               totals.worst_measured_over_bound);
  std::printf(
      "# function m q log2|d| d: g = m 2^-q, d = distance of the exact result from the\n"
      "# nearest midpoint in units of the last place (positive: above); every g with\n"
      "# |d| < 2^%g\n",
      log2_delta);
  for (const Case& c : totals.cases) {
    std::printf("%s 0x%010" PRIx64 " %d %.2f %+.6e\n", name_of(c.function), c.m, c.q,
                std::log2(std::fabs(c.distance)), c.distance);
  }
  if (totals.failed || !complete || totals.points != expected) return 1;
  return 0;
}

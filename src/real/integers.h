// The integer vocabulary of the steps that the proof tools also run symbolically
// (tools/sin_cos_proof/integer_proofs.cpp): templates over I take their halves, products,
// leading zeros and selections from it. NativeIntegers, the program's, is the plain C++ of each.
#pragma once

#include <bit>
#include <cstdint>

#include "real/wide.h"

namespace kestrum::real::detail {

struct NativeIntegers {
  using U64 = std::uint64_t;
  using U128 = u128;
  using S64 = std::int64_t;
  using Condition = bool;
  using Int = int;
  static constexpr int int_zero() { return 0; }
  static constexpr int int_constant(int x) { return x; }
  static constexpr u128 widen(std::uint64_t x) { return x; }
  static constexpr std::uint64_t high_half(u128 x) { return static_cast<std::uint64_t>(x >> 64); }
  static constexpr std::uint64_t low_half(u128 x) { return static_cast<std::uint64_t>(x); }
  static constexpr u128 product(std::uint64_t a, std::uint64_t b) { return u128{a} * b; }
  static constexpr i128 signed_product(std::int64_t a, std::uint64_t b) {
    return i128{a} * i128{b};
  }
  static constexpr std::int64_t narrow_signed(i128 x) { return static_cast<std::int64_t>(x); }
  static constexpr int leading_zeros(std::uint64_t x) { return std::countl_zero(x); }
  static constexpr std::uint64_t from_condition(bool c) { return static_cast<std::uint64_t>(c); }
  template <typename T>
  static constexpr T select(bool c, T a, T b) {
    return c ? a : b;
  }
  // a() if c, else b(): only the one chosen runs.
  template <typename A, typename B>
  static constexpr auto choose(bool c, A a, B b) {
    return c ? a() : b();
  }
  static constexpr std::uint64_t to_u64(int x) { return static_cast<std::uint64_t>(x); }
  template <int kBits>
  static constexpr auto zero() {
    if constexpr (kBits == 64) {
      return std::uint64_t{0};
    } else {
      return u128{0};
    }
  }
};

}  // namespace kestrum::real::detail

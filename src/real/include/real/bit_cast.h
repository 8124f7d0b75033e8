// The same bits seen as another type of the same size, in a constant expression too.
#pragma once

#include <type_traits>

namespace kestrum::real {

/// std::bit_cast by the compiler's own builtin, which g++ 11 and clang have while some standard
/// libraries the program is built with (the web build's) do not have std::bit_cast.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace kestrum::real

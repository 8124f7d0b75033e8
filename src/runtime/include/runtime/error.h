// Run-time errors: the codes that name a fault, where one was raised, and the one way to raise
// it. This is all that the arithmetic needs of the run-time.
#pragma once

#include <cstdint>

namespace kestrum::runtime {

/// Run-time error codes. Below 200: input/output results, found by the input/output check.
/// From 200: faults, raised where they happen.
enum class Error : std::uint16_t {
  kInvalidNumber = 106,     // an answer that is not a whole number of the program's type
  kDivisionByZero = 200,    // a real division by an exact zero, or the processor's divide fault
  kOverflow = 205,          // a real result of magnitude 2^127 or more
  kInvalidOperation = 207,  // rounding out of the 32-bit range; the square root of a negative real
};

/// Where a run-time error was raised: two 16-bit groups, a unit and an offset. Each failure
/// point names its own as a constant (a table per module, `error_locations.h`), so an edit of
/// the code moves none of them and the same failure shows the same pair in every run and build.
struct Location {
  std::uint16_t unit;
  std::uint16_t offset;

  friend constexpr bool operator==(Location, Location) = default;
};

/// The location of a call that names no failure point: one that cannot fail, or a test's.
inline constexpr Location kNoLocation{};

/// Enters the termination path with the error's code as the exit status and writes the error
/// line; never returns.
[[noreturn]] void raise_error(Error code, Location where);

}  // namespace kestrum::runtime

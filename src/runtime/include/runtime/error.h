// Run-time errors: the codes that name a fault, where one was raised, and the one way to raise
// it. This is all that the arithmetic needs of the run-time.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace kestrum::runtime {

/// Run-time error codes. Below 200: input/output results, found by the input/output check.
/// From 200: faults, raised where they happen.
enum class Error : std::uint16_t {
  kInvalidNumber = 106,     // an answer that is not a whole number of the program's type
  kDivisionByZero = 200,    // a real division by an exact zero, or the processor's divide fault
  kOverflow = 205,          // a real result of magnitude 2^127 or more
  kInvalidOperation = 207,  // rounding out of the 32-bit range; the square root of a negative real
};

/// Where a run-time error was raised: two 16-bit groups fixed by the place in the source, so the
/// same failure point shows the same pair in every run, build and checkout.
struct Location {
  std::uint16_t unit;    // identity of the source file: a hash of its base name
  std::uint16_t offset;  // the line, times kSlotsPerLine, plus a slot for several points on a line

  static constexpr unsigned kSlotsPerLine = 4;
  friend constexpr bool operator==(Location, Location) = default;
};

/// A source file's identity: a hash of its base name, so that it is the same in every checkout
/// and build folder.
constexpr std::uint16_t unit_of(std::string_view path) {
  if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

constexpr Location location_of(const std::source_location& where, unsigned slot = 0) {
  return Location{unit_of(where.file_name()),
                  static_cast<std::uint16_t>(where.line() * Location::kSlotsPerLine + slot)};
}

/// Enters the termination path with the error's code as the exit status and writes the error
/// line; never returns.
[[noreturn]] void raise_error(Error code, Location where);

}  // namespace kestrum::runtime

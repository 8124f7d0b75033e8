// The clock of the keys' arrival times (ReadResult::arrived_ms): milliseconds on the steady
// clock, by which the key decoder tells a pause, and the console times its reads.
#pragma once

#include <chrono>
#include <cstdint>

namespace kestrum::console {

inline std::int64_t arrival_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace kestrum::console

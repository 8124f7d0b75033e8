// A read run from a fresh start of the channels, in the test's own process: the channels are
// reset before and after it, so one read's pending result or binding never reaches the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kestrum::testing {

// Runs `setup`, then `read`, and gives "value V result R next C" (C the code of the next unread
// character, -1 for none).
std::string read_outcome(const std::function<void()>& setup,
                         const std::function<std::int32_t()>& read);

// `next` as the report gives it: a character's code, or kNoNext.
inline constexpr int kNoNext = -1;
std::string outcome(std::int32_t value, int result, int next);

}  // namespace kestrum::testing

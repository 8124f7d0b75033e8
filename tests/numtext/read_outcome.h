// Reads run in a forked child: the pending result cannot be cleared, and the console's line
// state is process-wide. The child reports what the read gave and what it left unread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kestrum::testing {

// Runs `setup`, then `read`, in a child and gives "value V result R next C" (C the code of the
// next unread character, -1 for none), or a note of how the child ended when it did not report.
std::string read_outcome(const std::function<void()>& setup,
                         const std::function<std::int32_t()>& read);

// `next` as the report gives it: a character's code, or kNoNext.
inline constexpr int kNoNext = -1;
std::string outcome(std::int32_t value, int result, int next);

}  // namespace kestrum::testing

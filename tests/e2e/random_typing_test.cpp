// Random keys typed into the real program in many short runs: whatever is typed, it neither
// crashes nor hangs, ends with one of its exit statuses and leaves the terminal as it was.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

constexpr int kRuns = 40;
constexpr int kKeysPerRun = 100;
constexpr unsigned kSeed = 20240611;

// Keys a user or a terminal may send, several of them sequences of more than one byte.
const std::vector<std::string> kWildKeys = {
    "\x1b", "\x1b[",    std::string(1, '\0'),
    "\x1f", "\xc3\xa9", "\xf0\x9f\x98\x80",
    "\xc3", "\xff",     "$",
    "-",    "+",        "\x1b[1;5",
};
// Keys that leave a line of digits a number: editing, recall, and keys the editor ignores.
const std::vector<std::string> kTameKeys = {
    "\b",     "\x7f",     "\x13",   "\x01",  "\x04",    "\x06",      "\t", "\n",  "\x1b[A",
    "\x1b[D", "\x1b[15~", "\x1bOP", "\x1bx", "\x1b[3~", "\x1b[1;5C", " ",  "   ", "\xe2\x98\xba",
};

// Wild runs type anything; tame ones mostly short numbers, so that many of them get past their
// answers to the computation and its report.
std::string random_key(std::mt19937& rng, bool wild) {
  std::uniform_int_distribution<int> kind(0, 999);
  const int k = kind(rng);
  if (k < 400) return std::string(1, static_cast<char>('0' + rng() % 10));
  if (k < 600) return "\r";
  if (k < 800) return kTameKeys[rng() % kTameKeys.size()];
  if (!wild) return "";
  if (k < 900) return std::string(1, static_cast<char>(' ' + rng() % 95));
  if (k < 995) return kWildKeys[rng() % kWildKeys.size()];
  return "\x03";  // the break key, now and then
}

TEST(RandomTyping, EveryRunEndsCleanly) {
  std::mt19937 rng(kSeed);
  for (int run = 0; run < kRuns; ++run) {
    std::string keys;
    for (int i = 0; i < kKeysPerRun; ++i)
      keys += random_key(rng, run % 2 == 0);
    SCOPED_TRACE("run " + std::to_string(run) + ": " + ::testing::PrintToString(keys));

    PtySession session(kProgram, {}, {.rows = 10, .columns = 40});
    ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0])));
    session.type(keys);
    // Four answers finish any dialogue that is still waiting; a break ends what they do not.
    session.type("\r5\r5\r5\r5\r");
    ExitResult result = session.wait_for_exit(std::chrono::milliseconds(300));
    if (!result.ended) {
      session.type("\x03");
      result = session.wait_for_exit();
    }
    ASSERT_TRUE(result.ended) << session.screen_text();
    EXPECT_EQ(result.signal, 0);
    EXPECT_TRUE(result.status == 0 || result.status == 106 || result.status == 200 ||
                result.status == 255)
        << result.status;
    if (result.status == 0) {
      EXPECT_TRUE(session.screen_contains(kClosingLine)) << session.screen_text();
    }
    expect_settings_restored(session);
    EXPECT_EQ(session.standard_error(), "");
  }
}

}  // namespace
}  // namespace kestrum::testing

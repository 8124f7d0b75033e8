// What the terminal sends that nobody typed: an Esc's pause told by the Esc's own arrival, a
// cursor report that comes in pieces, strings and 8-bit sequences, and a terminal that never
// answers the cursor query.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Feeds the program's output to the emulator (and its replies back) for `duration`.
void pump_for(PtySession& session, std::chrono::milliseconds duration) {
  const auto until = Clock::now() + duration;
  session.wait_until([&] { return Clock::now() >= until; });
}

// Waits until the program has read every typed byte and sleeps again.
bool all_read(PtySession& session) {
  return session.wait_until([&] { return session.unread_input() == 0 && session.settled({}); });
}

// Esc with no key within 50 ms of it is the Esc key, also when a resize comes in between: the
// wait runs from the Esc's arrival, not again from each interrupted read.
TEST(TerminalInput, EscKeyBeforeAResizeAndALateKey) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.type("123");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "123"));
  session.type("\x1b");
  ASSERT_TRUE(all_read(session));
  const auto esc_read = Clock::now();
  pump_for(session, std::chrono::milliseconds(30));
  session.resize(24, 80);
  session.wait_until([&] { return Clock::now() >= esc_read + std::chrono::milliseconds(70); });
  session.type("7");
  ASSERT_TRUE(session.wait_until([&] { return session.row(kFirstPromptRow) == kPrompt0 + "7"; }))
      << session.screen_text();
  session.type("\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
}

// A cursor report whose first part comes within the console's wait and the rest after it is
// still the terminal's answer, swallowed whole: none of it is typed.
TEST(TerminalInput, ACursorReportInTwoPartsIsNotTyped) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.type("12");
  ASSERT_TRUE(session.wait_for_text(kPrompt0 + "12"));
  session.hold_replies(true);
  session.resize(24, 80);
  std::string replies;
  ASSERT_TRUE(session.wait_until([&] {
    replies += session.take_held_replies();
    return !replies.empty();
  })) << "no cursor query";
  session.type("\x1b[3;");
  pump_for(session, std::chrono::milliseconds(150));
  session.type("29R");
  session.hold_replies(false);
  session.type("\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow), kPrompt0 + "12") << session.screen_text();
}

// A reply to the cursor query that breaks off or carries a DEL, a CAN or an Esc is the
// terminal's all the same: none of it is typed, and the keys typed after the wait are keys, in
// order, so that with 1 typed before, the 2 typed after makes the answer 12. (A SUB cannot be
// sent here: it is the terminal's suspend key.)
TEST(TerminalInput, ABrokenCursorReportIsNeverTyped) {
  const struct {
    const char* name;
    std::string reply;  // within the wait
    std::string after;  // typed after the wait
    std::string then;   // typed after a pause, where not empty
  } cases[] = {
      {"cut after the separator", "\x1b[12;", "2\r", ""},
      {"cut after the introducer", "\x1b[", "2\r", ""},
      {"the Esc key after a cut", "\x1b[12;", "\x1b", "12\r"},
      {"a DEL inside", "\x1b[12\x7f;3R", "2\r", ""},
      {"a CAN inside", "\x1b[12\x18;3R", "2\r", ""},
      {"an Esc inside", "\x1b[12\x1b[3;4R", "2\r", ""},
  };
  std::unique_ptr<PtySession> session;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::size_t prompt = i % kPrompts.size();
    if (prompt == 0) {
      session = std::make_unique<PtySession>(kProgram);
      wait_for_run_mode(*session);
    }
    const std::string row(kPrompts[prompt]);
    ASSERT_TRUE(session->wait_for_text(on_screen(kPrompts[prompt]))) << session->screen_text();
    session->type("1");
    ASSERT_TRUE(session->wait_for_text(row + "1")) << session->screen_text();
    session->hold_replies(true);
    session->resize(i % 2 == 0 ? 24 : 25, 80);
    ASSERT_TRUE(session->wait_until([&] { return !session->take_held_replies().empty(); }))
        << "no cursor query";
    session->type(c.reply);
    pump_for(*session, std::chrono::milliseconds(150));
    session->hold_replies(false);
    session->type(c.after);
    if (!c.then.empty()) {
      pump_for(*session, std::chrono::milliseconds(100));
      session->type(c.then);
    }
    const int typed_row = kFirstPromptRow + static_cast<int>(prompt);
    ASSERT_TRUE(session->wait_until([&] {
      return session->row(typed_row) == row + "12" && session->cursor().row > typed_row;
    })) << session->screen_text();
  }
}

// Strings a terminal sends (its answers to other programs' queries, or pasted) and 8-bit
// control sequences are consumed whole, never typed.
TEST(TerminalInput, StringsAndEightBitSequencesAreNotTyped) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.type(
      "1"
      "\x1b]11;rgb:0000/0000/0000\x07"    // OSC ended by BEL
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"  // OSC ended by ST
      "2"
      "\x1bP1$r0m\x1b\\"    // DCS
      "\x1b_Gi=1;OK\x1b\\"  // APC
      "\x9b"
      "5;9R"  // an 8-bit CSI
      "3\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_EQ(session.row(kFirstPromptRow), kPrompt0 + "123") << session.screen_text();
}

// A terminal that never answers the cursor query: after the first query in vain the console
// no longer waits in full, so keys typed during a storm of resizes are echoed while it lasts,
// and none is lost.
TEST(TerminalInput, ASilentTerminalKeepsTheEchoGoingThroughAResizeStorm) {
  PtySession session(kProgram);
  wait_for_run_mode(session);
  session.hold_replies(true);
  session.resize(24, 80);
  constexpr auto kStorm = std::chrono::milliseconds(1500);
  const auto started = Clock::now();
  bool echoed_during_storm = false;
  bool typed = false;
  for (int i = 0; Clock::now() - started < kStorm; ++i) {
    session.resize(i % 2 == 0 ? 25 : 24, 80);
    pump_for(session, std::chrono::milliseconds(10));
    session.take_held_replies();
    if (!typed && Clock::now() - started > std::chrono::milliseconds(300)) {
      session.type("1");
      typed = true;
    }
    if (session.screen_contains(kPrompt0 + "1")) echoed_during_storm = true;
  }
  EXPECT_TRUE(echoed_during_storm) << "the echo waited for the storm's end";
  session.type("2\r");
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[1]))) << session.screen_text();
  EXPECT_TRUE(session.screen_contains(kPrompt0 + "12")) << session.screen_text();
}

}  // namespace
}  // namespace kestrum::testing

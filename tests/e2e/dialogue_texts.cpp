/*
 * Builds the exact text a run should give and drives the dialogue through a pseudo-terminal
 * session. Expected transcripts grow in layers, the whole run extending the text up to the last
 * prompt. The driving helpers wait for each prompt before typing, so answers must go in prompt
 * order.
 */
#include "dialogue_texts.h"

#include <gtest/gtest.h>

namespace kestrum::testing {

std::optional<ErrorLine> parse_error_line(std::string_view row) {
  // "Runtime error DDD at HHHH:HHHH.": D a decimal digit, H an upper-case hexadecimal one.
  constexpr std::string_view kForm = "Runtime error DDD at HHHH:HHHH.";
  if (row.size() != kForm.size()) return std::nullopt;
  // Letters D and H in the form are placeholders; every other character must match itself.
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const char c = row[i];
    const bool decimal = c >= '0' && c <= '9';
    const bool fits = kForm[i] == 'D'   ? decimal
                      : kForm[i] == 'H' ? decimal || (c >= 'A' && c <= 'F')
                                        : c == kForm[i];
    if (!fits) return std::nullopt;
  }
  // For "Runtime error 106 at 0000:0A1F." this gives 106 and "0000:0A1F"; the digits are already
  // checked, so stoi cannot throw.
  return ErrorLine{std::stoi(std::string(row.substr(14, 3))), std::string(row.substr(21, 9))};
}

std::string plain_through(int prompts, const std::array<std::string_view, 4>& answers) {
  std::string text;
  for (const std::string_view line : {kTitleLine, kRemarkLine}) {
    text += line;
    text += kPlainLineEnd;
  }
  for (int i = 0; i < prompts; ++i) {
    // An answer ends the line its prompt opened, so the last prompt stays open.
    if (i > 0) {
      text += answers[static_cast<std::size_t>(i - 1)];
      text += kPlainLineEnd;
    }
    text += kPrompts[static_cast<std::size_t>(i)];
  }
  return text;
}

std::string plain_dialogue(const std::array<std::string_view, 4>& answers,
                           std::string_view report) {
  std::string text = plain_through(4, answers);
  // The fourth answer comes first because plain_through() stops right after its prompt.
  for (const std::string_view line : {answers[3], kProgressLine, report, kClosingLine}) {
    text += line;
    text += kPlainLineEnd;
  }
  return text;
}

bool answer(PtySession& session, int index, std::string_view line) {
  if (!session.wait_for_text(on_screen(kPrompts[static_cast<std::size_t>(index)]))) return false;
  session.type(line);
  session.type("\r");
  return true;
}

bool answer_all(PtySession& session, const std::array<std::string_view, 4>& lines) {
  for (int i = 0; i < 4; ++i) {
    if (!answer(session, i, lines[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

// A failed ASSERT leaves only this function; the calling test continues unless it checks for fatal
// failures.
void wait_for_run_mode(PtySession& session) {
  ASSERT_TRUE(session.wait_for_text(on_screen(kPrompts[0]))) << session.screen_text();
  ASSERT_TRUE(session.wait_until([&] { return session.settings_changed(); }))
      << "the program runs in the terminal's own settings";
}

void expect_settings_restored(const PtySession& session) {
  EXPECT_EQ(settings_difference(session.settings_before(), session.settings_now()), "");
}

}  // namespace kestrum::testing

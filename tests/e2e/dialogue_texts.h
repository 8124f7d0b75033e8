// What the program shows, written out here on their own so that a wrong text in the program is
// caught, and the helpers that drive its dialogue on a pseudo-terminal.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "support/pty_session.h"
#include "support/vector_cases.h"

namespace kestrum::testing {

inline const std::string kProgram = KESTRUM_BINARY;

inline constexpr std::string_view kTitleLine =
    "Kestrum | adds two plane vectors in 40-bit real arithmetic";
inline constexpr std::string_view kRemarkLine = "Don't laugh, it only took 2 minutes...";
inline constexpr std::array<std::string_view, 4> kPrompts = {
    "Please enter A's magnitude: ", "Please enter A's degrees: ", "Please enter B's magnitude: ",
    "Please enter B's degrees: "};
/// The first prompt, for a row built from it.
inline const std::string kPrompt0(kPrompts[0]);
inline constexpr std::string_view kProgressLine = "Adding...";
inline constexpr std::string_view kClosingLine = "Ending...";
inline constexpr std::string_view kBreakMessage = "^C";
inline constexpr std::string_view kErrorLineStart = "Runtime error ";
// On standard error, when the answers come from a stream that ends before the last one.
inline constexpr std::string_view kInputEndedLine =
    "kestrum: standard input ended before the dialogue was complete\n";

// The screen rows of the dialogue: the two fixed lines, then the first prompt.
inline constexpr int kFirstPromptRow = 2;

// A prompt as a screen row shows it: the trailing blank is not told apart from an empty cell.
inline std::string_view on_screen(std::string_view prompt) {
  return prompt.substr(0, prompt.size() - 1);
}

struct ErrorLine {
  int code;
  std::string location;  // "XXXX:XXXX"
};

// The run-time error line that `row` holds exactly, if it holds one.
std::optional<ErrorLine> parse_error_line(std::string_view row);

// The plain transcript that a run writes where its output is not a terminal: lines end with a
// line feed alone. plain_through() is the text up to and including prompt `prompts` (1-4), each
// answer before it as read with its line end; plain_dialogue() is a whole run that reports
// `report`.
inline constexpr std::string_view kPlainLineEnd = "\n";
std::string plain_through(int prompts, const std::array<std::string_view, 4>& answers);
std::string plain_dialogue(const std::array<std::string_view, 4>& answers, std::string_view report);

// Waits for prompt `index` (0-3) and types `line` and Enter; false if the prompt never came.
bool answer(PtySession& session, int index, std::string_view line);
// The four answers, each typed after its prompt.
bool answer_all(PtySession& session, const std::array<std::string_view, 4>& lines);

// Waits for the first prompt and the run's own terminal settings (a fatal failure otherwise).
void wait_for_run_mode(PtySession& session);
// The terminal's settings are as they were before the program started.
void expect_settings_restored(const PtySession& session);

}  // namespace kestrum::testing

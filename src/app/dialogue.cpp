#include "app/dialogue.h"

#include <source_location>

#include "app/computation.h"
#include "console/console.h"
#include "numtext/numtext.h"
#include "runtime/channels.h"
#include "runtime/frame.h"

namespace kestrum::app {
namespace {

// The program's state: static for the whole run.
Answers g_answers{};
Resultant g_resultant{};

// The two checks of one question, told apart within the question's call site.
constexpr unsigned kPromptCheck = 0;
constexpr unsigned kAnswerCheck = 1;

void write_line(std::string_view text) {
  runtime::write_text(text);
  runtime::write_line_end();
}

// Each call site of ask() is a failure point of its own, so the checks after the four answers
// show four different locations.
std::int16_t ask(std::string_view prompt,
                 std::source_location where = std::source_location::current()) {
  runtime::write_text(prompt);
  runtime::end_write_statement();
  runtime::io_check_at(runtime::location_of(where, kPromptCheck));
  const std::int16_t answer = numtext::read_answer();
  runtime::finish_line();
  runtime::io_check_at(runtime::location_of(where, kAnswerCheck));
  return answer;
}

}  // namespace

void run_dialogue() {
  console::clear_screen();
  write_line(kTitleLine);
  runtime::io_check();
  write_line(kRemarkLine);
  runtime::io_check();

  g_answers.magnitude_a = ask(kPromptMagnitudeA);
  g_answers.degrees_a = ask(kPromptDegreesA);
  g_answers.magnitude_b = ask(kPromptMagnitudeB);
  g_answers.degrees_b = ask(kPromptDegreesB);

  write_line(kProgressLine);
  runtime::io_check();

  // Computed whole before any piece of the report is written.
  g_resultant = compute(g_answers);

  runtime::write_text(kReportOpening);
  numtext::write_whole_number(g_resultant.length, kMagnitudeWidth);
  runtime::write_text(kReportMiddle);
  numtext::write_real(g_resultant.direction_ratio, kRatioWidth);
  write_line(kReportClosing);
  runtime::io_check();

  write_line(kClosingLine);
  runtime::io_check();

  runtime::halt(runtime::kExitNormal);
}

}  // namespace kestrum::app

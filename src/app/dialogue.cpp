#include "app/dialogue.h"

#include "app/computation.h"
#include "app/error_locations.h"
#include "console/console.h"
#include "numtext/numtext.h"
#include "runtime/channels.h"
#include "runtime/frame.h"

namespace kestrum::app {
namespace {

// The program's state: static for the whole run.
Answers g_answers{};
Resultant g_resultant{};

void write_line(std::string_view text) {
  runtime::write_text(text);
  runtime::write_line_end();
}

// Each question has failure points of its own, so the checks after the four answers show four
// different locations.
std::int16_t ask(std::string_view prompt, const error_locations::Question& checks) {
  runtime::write_text(prompt);
  runtime::end_write_statement();
  runtime::io_check(checks.prompt);
  const std::int16_t answer = numtext::read_answer();
  runtime::finish_line();
  runtime::io_check(checks.answer);
  return answer;
}

}  // namespace

void run_dialogue() {
  console::clear_screen();
  write_line(kTitleLine);
  runtime::io_check(error_locations::kTitleLine);
  write_line(kRemarkLine);
  runtime::io_check(error_locations::kRemarkLine);

  g_answers.magnitude_a = ask(kPromptMagnitudeA, error_locations::kMagnitudeA);
  g_answers.degrees_a = ask(kPromptDegreesA, error_locations::kDegreesA);
  g_answers.magnitude_b = ask(kPromptMagnitudeB, error_locations::kMagnitudeB);
  g_answers.degrees_b = ask(kPromptDegreesB, error_locations::kDegreesB);

  write_line(kProgressLine);
  runtime::io_check(error_locations::kProgressLine);

  // Computed whole before any piece of the report is written.
  g_resultant = compute(g_answers);

  runtime::write_text(kReportOpening);
  numtext::write_whole_number(g_resultant.length, kMagnitudeWidth);
  runtime::write_text(kReportMiddle);
  numtext::write_real(g_resultant.direction_ratio, kRatioWidth);
  write_line(kReportClosing);
  runtime::io_check(error_locations::kReportLine);

  write_line(kClosingLine);
  runtime::io_check(error_locations::kClosingLine);

  runtime::halt(runtime::kExitNormal);
}

}  // namespace kestrum::app

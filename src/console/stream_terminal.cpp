#include "stream_terminal.h"

#include "console/core/key_decoder.h"
#include "runtime/channels.h"

namespace kestrum::console {
namespace {

constexpr std::string_view kEarlyEndLine =
    "kestrum: standard input ended before the dialogue was complete\n";

}  // namespace

ScreenControls plain_stream_controls() {
  return runtime::plain_line_ends() ? kPlainFileControls : kPlainTerminalControls;
}

void StreamTerminal::open() {
  input_.open(platform::Stream::kStandardInput);
  filter_.discard();
}

unsigned char StreamTerminal::erase_key() const {
  return kDefaultEraseKey;
}

platform::WriteResult write_standard_output(std::string_view bytes) {
  const platform::WriteResult result =
      platform::write_fully(platform::Stream::kStandardOutput, bytes);
  if (result.outcome == platform::WriteOutcome::kFailed)
    platform::name_output_failure(result.error);
  return result;
}

ReadResult StreamTerminal::read(int) {
  for (;;) {
    if (const std::optional<ReadResult> result = filter_.next()) return *result;
    filter_.feed(input_.read(kWaitWithoutLimit));
  }
}

void StreamTerminal::discard_input() {
  input_.discard();
  filter_.discard();
}

void StreamTerminal::report_early_end() {
  // A read that failed is named as the failure it is, never as an end of the answers.
  if (input_.failure() != 0) {
    platform::name_input_failure(input_.failure());
    return;
  }
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, kEarlyEndLine);
}

}  // namespace kestrum::console

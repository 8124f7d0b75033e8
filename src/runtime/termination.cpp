// The one termination path. Every end comes here once: the normal end, a run-time error, the
// break key, the interrupt requests, the end of the input and a failed write. Closing the
// channels never halts, so nothing enters this path again.
#include "termination.h"

#include "error_line.h"
#include "platform/process.h"
#include "platform/streams.h"
#include "platform/terminal_device.h"
#include "runtime/frame.h"
#include "runtime/standard_streams.h"

namespace kestrum::runtime {
namespace {

// What an end that closing the channels saw becomes; an end that the error's status would hide.
std::uint8_t status_of(Closing closing, std::uint8_t requested) {
  switch (closing) {
    case Closing::kClean:
      return requested;
    case Closing::kBreakKey:
      return kExitBreakKey;
    case Closing::kInterrupted:
      return kExitInterrupted;
    case Closing::kOutputFailed:
      return kExitOutputFailed;
  }
  return requested;
}

// The error line goes out once the terminal's settings are back, while the run's signal
// handling is still in force: an output that takes nothing is given up once an end is asked for.
// A reader that has gone leaves the status the error's. Where standard output is not a terminal
// but there is one, the dialogue is on that terminal, and the line is shown there too; a
// terminal that cannot show it is named, as the console names it.
platform::WriteOutcome write_error_line(std::uint16_t code, Location where) {
  const bool plain = plain_line_ends();
  const platform::WriteOutcome written =
      platform::write_fully(platform::Stream::kStandardOutput,
                            format_error_line(code, where, plain ? kPlainLineEnd : kLineEnd).view())
          .outcome;
  if (!plain || !platform::terminal_capabilities().present) return written;
  const platform::WriteResult shown = platform::write_fully(
      platform::Stream::kTerminal, format_error_line(code, where, kLineEnd).view());
  if (shown.outcome == platform::WriteOutcome::kFailed)
    name_write_failure(platform::Stream::kTerminal, shown.error);
  return shown.outcome == platform::WriteOutcome::kAbandoned ? shown.outcome : written;
}

[[noreturn]] void terminate(std::uint16_t code, const Location* where) {
  const Closing closing = detail::close_output_channel();
  platform::put_back();
  const bool error_line = where != nullptr && closing == Closing::kClean;
  const bool given_up =
      error_line && write_error_line(code, *where) == platform::WriteOutcome::kAbandoned;
  platform::exit_process(given_up ? kExitInterrupted
                                  : status_of(closing, static_cast<std::uint8_t>(code & 0xFF)));
}

}  // namespace

namespace detail {

void end_from_signal_context(Error code, Location where) {
  platform::put_back();
  const auto status = static_cast<std::uint16_t>(code);
  [[maybe_unused]] const platform::WriteOutcome ignored = write_error_line(status, where);
  platform::exit_process(static_cast<std::uint8_t>(status & 0xFF));
}

}  // namespace detail

void raise_error(Error code, Location where) {
  terminate(static_cast<std::uint16_t>(code), &where);
}

void halt(std::uint8_t status) {
  terminate(status, nullptr);
}

}  // namespace kestrum::runtime

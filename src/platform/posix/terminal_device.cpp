// The terminal device on POSIX: its settings (terminal_settings.h) taken for the run once the run
// is in the terminal's foreground (job_control.h), with every fatal signal guarded so that the
// settings go back before the process ends by it.
#include "platform/terminal_device.h"

#include <termios.h>
#include <unistd.h>

#include "dispositions.h"
#include "job_control.h"
#include "terminal_settings.h"

namespace kestrum::platform {
namespace {

// The keys of the controlling terminal raise their signals for its foreground process group;
// no key of a terminal that is only standard input's raises one.
constexpr SignalSet kControllingKeySignals =
    bit(Signal::kInterruptKey) | bit(Signal::kStopKey) | bit(Signal::kQuit);

// The run's settings, once the terminal is the run's (waiting for that, stopped), and the
// bytes that were waiting then.
TypedAhead take_terminal() {
  if (!detail::wait_for_foreground()) return {0, 0};
  return detail::apply_run_settings();
}

}  // namespace

TerminalCapabilities terminal_capabilities() {
  if (detail::terminal_fd() < 0) return {};
  TerminalCapabilities capabilities{};
  capabilities.present = true;
  capabilities.key_signals = detail::terminal_is_controlling() ? kControllingKeySignals : 0;
  // A stop signal stops the run on either terminal, and gives the terminal its settings back.
  capabilities.job_control = true;
  capabilities.answers_cursor_query = true;
  capabilities.erase_key = detail::found_erase_character();
  capabilities.line_feed_returns = detail::found_line_feed_returns();
  return capabilities;
}

bool standard_output_is_terminal() {
  return detail::output_is_terminal();
}

bool interrupt_key_echoed_on_output() {
  if (detail::terminal_fd() >= 0 || !detail::output_is_terminal()) return false;
  // Typed, the interrupt character comes from the kernel; sent, from a process, unechoed.
  if (detail::last_origin(Signal::kInterruptKey) != Origin::kSystem) return false;
  termios settings{};
  if (tcgetsid(STDOUT_FILENO) != getsid(0) || tcgetattr(STDOUT_FILENO, &settings) != 0) {
    return false;
  }
  constexpr tcflag_t kEchoedAsCaret = ISIG | ECHO | ECHOCTL;
  return (settings.c_lflag & kEchoedAsCaret) == kEchoedAsCaret;
}

TerminalSize terminal_size() {
  return detail::size_of(detail::terminal_fd());
}

TypedAhead enter_raw_mode(std::optional<unsigned char> interrupt_key, bool job_control_keys) {
  if (detail::terminal_fd() < 0) return {0, 0};
  detail::guard_terminal_against_fatal_signals();
  detail::keep_run_settings(interrupt_key, job_control_keys);
  return take_terminal();
}

TypedAhead resume_raw_mode() {
  if (detail::terminal_fd() < 0 || !detail::run_settings_kept()) return {0, 0};
  return take_terminal();
}

void discard_typed_input() {
  detail::discard_terminal_input();
}

}  // namespace kestrum::platform

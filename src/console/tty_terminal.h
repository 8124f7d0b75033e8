// The console on a real terminal: raw keys, the terminal's own size and erase key, and the
// screen written with the few VT100 sequences that every terminal of today understands.
#pragma once

#include <optional>

#include "console/terminal.h"
#include "platform/terminal_device.h"
#include "terminal_input.h"

namespace kestrum::console {

// How Ctrl-C reaches the console as the break key: as the terminal's interrupt signal, or as
// code 3 among the keys where no signal can come (SIGINT ignored at start, or a terminal that
// is not the controlling one).
enum class BreakKey : unsigned char { kSignal, kCode };

// The screen size a terminal reports, each at most 255; `fallback`'s where it reports 0.
ScreenSize screen_size_of(platform::TerminalSize reported, ScreenSize fallback = kDefaultSize);

// The erase key the found settings name, or 127 where they name none that can be used.
unsigned char erase_key_of(std::optional<unsigned char> found);

class TtyTerminal final : public Terminal {
 public:
  // Puts the platform's terminal in raw mode and takes its erase key; with `job_control_keys`
  // the terminal's suspend and quit keys stay in force.
  void open(BreakKey break_key, bool job_control_keys);

  // The window's size as the terminal reports it now; the last one known where it reports none.
  ScreenSize size() override;
  ScreenControls controls() const override { return kTerminalControls; }
  unsigned char erase_key() const override { return erase_key_; }
  platform::WriteResult write(std::string_view bytes) override {
    return platform::write_fully(platform::Stream::kTerminal, bytes);
  }
  ReadResult read(int timeout_ms) override;
  std::optional<CursorPosition> await_cursor_report(int timeout_ms) override {
    return input_.await_cursor_report(timeout_ms);
  }
  void discard_input() override;
  // Raw mode again; a line feed typed meanwhile under the normal settings is an Enter.
  void resume() override;

 private:
  ScreenSize size_{};
  unsigned char erase_key_ = 0;
  BreakKey break_key_ = BreakKey::kSignal;
  TerminalInput input_;
};

}  // namespace kestrum::console

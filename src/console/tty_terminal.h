// The console on a terminal, whatever the platform: raw keys, the terminal's own size and erase
// key, and the screen written with the few VT100 sequences that every terminal of today
// understands. What the terminal can do (platform::TerminalCapabilities) decides how the break
// key comes, whether the suspend and quit keys stay in force and whether the cursor is asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/core/terminal_bytes.h"
#include "console/terminal.h"
#include "platform/terminal_device.h"
#include "terminal_input.h"

namespace kestrum::console {

// How Ctrl-C reaches the console as the break key: as the interrupt key's signal, or as code 3
// among the keys where no signal can come (the signal ignored at start, or a terminal whose keys
// raise none).
enum class BreakKey : unsigned char { kSignal, kCode };

// The screen size a terminal reports, each at most 255; `fallback`'s where it reports 0.
ScreenSize screen_size_of(platform::TerminalSize reported, ScreenSize fallback = kDefaultSize);

// The erase key the found settings name, or 127 where they name none that can be used.
unsigned char erase_key_of(std::optional<unsigned char> found);

/// The sequences for a terminal that does not answer the cursor query: it is never sent one.
inline constexpr ScreenControls kUnaskedTerminalControls{
    kTerminalControls.clear, kTerminalControls.wrap, "", kTerminalControls.carriage_return,
    kTerminalControls.control_sequence};

/// The most bytes one write to the terminal carries: the longest the console sends at once.
inline constexpr std::size_t kLongestWrite = TerminalBytes::kCapacity;

/// `bytes` as they must be written where the terminal turns each line feed into a carriage
/// return and a line feed (its output processing kept, for other writers' lines): a carriage
/// return with a line feed after it goes as the line feed alone, and a line feed alone, which
/// keeps its column, as the index control (ESC D), so that the screen shows exactly what the
/// bytes would show on a terminal that translates nothing. `out` holds twice kLongestWrite.
std::string_view for_returning_line_feeds(std::string_view bytes, char* out);

class TtyTerminal final : public Terminal {
 public:
  // Puts the platform's terminal in raw mode and takes its erase key; with `job_control_keys`
  // the terminal's suspend and quit keys stay in force. A terminal that does not answer the
  // cursor query is not sent it.
  void open(BreakKey break_key, bool job_control_keys, bool answers_cursor_query);

  // The window's size as the terminal reports it now; the last one known where it reports none.
  ScreenSize size() override;
  ScreenControls controls() const override {
    return answers_cursor_query_ ? kTerminalControls : kUnaskedTerminalControls;
  }
  unsigned char erase_key() const override { return erase_key_; }
  platform::WriteResult write(std::string_view bytes) override;
  ReadResult read(int timeout_ms) override;
  std::optional<CursorPosition> await_cursor_report(int timeout_ms) override {
    return input_.await_cursor_report(timeout_ms);
  }
  void discard_input() override;
  // Names a read of the terminal that failed for good, where one ended the keys.
  void report_early_end() override;
  // Raw mode again; a line feed typed meanwhile under the normal settings is an Enter.
  void resume() override;

 private:
  ScreenSize size_{};
  unsigned char erase_key_ = 0;
  BreakKey break_key_ = BreakKey::kSignal;
  bool answers_cursor_query_ = true;
  bool line_feed_returns_ = false;
  char translated_[2 * kLongestWrite] = {};
  TerminalInput input_;
};

}  // namespace kestrum::console

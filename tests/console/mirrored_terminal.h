// A scripted terminal for tests whose process ends: every write and every discard of typed-ahead
// input is also sent to descriptor 1, so a test running the console in a child process sees the
// screen bytes and the run-time error line in the order they happened. A break can be scripted
// between two bytes: reaching it raises SIGINT and ends that read, as on a real terminal.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "support/scripted_terminal.h"

namespace kestrum::testing {

class MirroredTerminal final : public console::Terminal {
 public:
  static constexpr std::string_view kDiscardMark = "[discard]";

  explicit MirroredTerminal(console::ScreenSize size = {25, 80},
                            TerminalKind kind = TerminalKind::kScreen)
      : script_({}, size, kind) {}

  void type(std::string_view bytes);
  // The break key, pressed once the bytes typed so far have been read.
  void press_break();

  console::ScreenSize size() override { return script_.size(); }
  console::ScreenControls controls() const override { return script_.controls(); }
  unsigned char erase_key() const override { return script_.erase_key(); }
  platform::WriteResult write(std::string_view bytes) override;
  console::ReadResult read(int timeout_ms) override;
  std::optional<console::CursorPosition> await_cursor_report(int) override { return std::nullopt; }
  void discard_input() override;

 private:
  ScriptedTerminal script_;
  std::size_t typed_ = 0;
  std::vector<std::size_t> breaks_;  // how many bytes are read when each break comes
};

}  // namespace kestrum::testing

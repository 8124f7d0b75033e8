// A terminal for tests: it hands out scripted input bytes and records every write it is sent,
// one entry per write, so tests can check both the bytes and how many writes a flush took.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/stream_filter.h"
#include "console/terminal.h"

namespace kestrum::testing {

/// kScreen: a terminal with a screen, sent the terminal's sequences. kStream: the no-terminal
/// mode's plain stream to a file, whose input is framed as the stream terminal frames it.
enum class TerminalKind { kScreen, kStream };

class ScriptedTerminal final : public console::Terminal {
 public:
  explicit ScriptedTerminal(std::string_view input = {}, console::ScreenSize size = {25, 80},
                            TerminalKind kind = TerminalKind::kScreen);

  // Appends input; kPause in the script stands for a read that times out (a lone Esc's gap).
  static constexpr char kPause = '\xFF';
  void type(std::string_view bytes);

  console::ScreenSize size() override { return size_; }
  console::ScreenControls controls() const override;
  unsigned char erase_key() const override { return erase_key_; }
  platform::WriteResult write(std::string_view bytes) override;
  console::ReadResult read(int timeout_ms) override;
  std::optional<console::CursorPosition> await_cursor_report(int) override { return std::nullopt; }
  void discard_input() override;

  void set_erase_key(unsigned char key) { erase_key_ = key; }
  // Other sequences than those of its kind, as of a terminal that cannot be asked for its cursor.
  void set_controls(console::ScreenControls controls) { controls_ = controls; }
  // Bytes that may be scripted as real input 0xFF: pass them through type_raw().
  void type_raw(std::string_view bytes);

  // Everything written so far, concatenated, and the writes one by one.
  std::string output() const;
  const std::vector<std::string>& writes() const { return writes_; }
  // How many scripted bytes are still unread (discard_input() drops them).
  std::size_t unread() const { return input_.size() - position_; }
  std::size_t discards() const { return discards_; }

 private:
  console::ReadResult read_script(int timeout_ms);

  std::vector<console::ReadResult> input_;  // bytes, and timeouts for the pauses
  std::size_t position_ = 0;
  std::vector<std::string> writes_;
  console::ScreenSize size_;
  TerminalKind kind_;
  std::optional<console::ScreenControls> controls_;
  console::StreamFilter filter_;
  unsigned char erase_key_ = 127;
  std::size_t discards_ = 0;
};

}  // namespace kestrum::testing

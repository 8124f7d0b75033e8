// The console with no terminal at all: keys come from standard input and the screen goes to
// standard output as a plain stream of characters, with no cursor or clearing sequences.
#pragma once

#include "console/core/stream_filter.h"
#include "console/terminal.h"
#include "stream_input.h"

namespace kestrum::console {

class StreamTerminal final : public Terminal {
 public:
  void open();

  ScreenSize size() override { return kDefaultSize; }
  ScreenControls controls() const override { return {}; }
  unsigned char erase_key() const override;
  /// A write that fails is named in one line on standard error.
  platform::WriteResult write(std::string_view bytes) override;
  /// A stream has no typing pauses: the wait is never timed, and the bytes alone tell a
  /// sequence apart.
  ReadResult read(int timeout_ms) override;
  /// A stream is never asked where its cursor is.
  std::optional<CursorPosition> await_cursor_report(int) override { return std::nullopt; }
  /// Input from a pipe or a file cannot be flushed; only what was read ahead is dropped.
  void discard_input() override;

 private:
  StreamInput input_;
  StreamFilter filter_;
};

}  // namespace kestrum::console

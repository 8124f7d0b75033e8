// The console with no terminal at all: keys come from descriptor 0 and the screen goes to
// descriptor 1 as a plain stream of characters, with no cursor or clearing sequences.
#pragma once

#include "console/core/stream_filter.h"
#include "console/terminal.h"
#include "descriptor_input.h"

namespace kestrum::console {

class StreamTerminal final : public Terminal {
 public:
  static constexpr int kInputFd = 0;
  static constexpr int kOutputFd = 1;

  void open();

  ScreenSize size() override { return kDefaultSize; }
  ScreenControls controls() const override { return {}; }
  unsigned char erase_key() const override;
  /// A write that fails is named in one line on standard error.
  runtime::WriteResult write(std::string_view bytes) override;
  /// A stream has no typing pauses: the wait is never timed, and the bytes alone tell a
  /// sequence apart.
  ReadResult read(int timeout_ms) override;
  /// A stream is never asked where its cursor is.
  std::optional<CursorPosition> await_cursor_report(int) override { return std::nullopt; }
  /// Input from a pipe or a file cannot be flushed; only what was read ahead is dropped.
  void discard_input() override;

 private:
  DescriptorInput input_;
  StreamFilter filter_;
};

}  // namespace kestrum::console

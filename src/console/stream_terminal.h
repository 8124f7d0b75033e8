// The console with no terminal at all: keys come from standard input and the screen goes to
// standard output as a plain stream of characters, with no cursor or clearing sequences, and
// with lines ended by a line feed alone unless standard output is a terminal.
#pragma once

#include "console/core/stream_filter.h"
#include "console/terminal.h"
#include "plain_stream.h"
#include "platform/terminal_device.h"
#include "runtime/standard_streams.h"
#include "stream_input.h"

namespace kestrum::console {

class StreamTerminal final : public Terminal {
 public:
  void open();

  ScreenSize size() override { return kPlainStreamSize; }
  ScreenControls controls() const override { return plain_stream_controls(); }
  unsigned char erase_key() const override;
  platform::WriteResult write(std::string_view bytes) override {
    return runtime::write_standard_output(bytes);
  }
  /// A stream has no typing pauses: the wait is never timed, and the bytes alone tell a
  /// sequence apart.
  ReadResult read(int timeout_ms) override;
  /// A stream is never asked where its cursor is.
  std::optional<CursorPosition> await_cursor_report(int) override { return std::nullopt; }
  /// Input from a pipe or a file cannot be flushed; only what was read ahead is dropped.
  void discard_input() override;
  bool input_buffered() const override { return filter_.holding() || input_.buffered(); }
  /// Standard output the controlling terminal: one that echoes its interrupt key has shown it.
  bool shows_break_key_itself() const override {
    return platform::interrupt_key_echoed_on_output();
  }
  /// Names the end on standard error: a script's answers ran out, or standard input could not
  /// be read.
  void report_early_end() override;

 private:
  StreamInput input_;
  StreamFilter filter_;
};

}  // namespace kestrum::console

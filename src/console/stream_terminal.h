// The console with no terminal at all: keys come from descriptor 0 and the screen goes to
// descriptor 1 as a plain stream of characters, with no cursor or clearing sequences.
#pragma once

#include "console/descriptor_io.h"
#include "console/terminal.h"
#include "runtime/runtime.h"

namespace kestrum::console {

class StreamTerminal final : public Terminal {
 public:
  static constexpr int kInputFd = 0;
  static constexpr int kOutputFd = 1;

  void open() { input_.open(kInputFd); }

  ScreenSize size() const override { return kDefaultSize; }
  bool has_screen() const override { return false; }
  unsigned char erase_key() const override { return kDefaultEraseKey; }
  void write(std::string_view bytes) override { runtime::write_fully(kOutputFd, bytes); }
  int read_byte(int timeout_ms) override { return input_.read_byte(timeout_ms); }
  // Input from a pipe or a file cannot be flushed; only what was read ahead is dropped.
  void discard_input() override { input_.discard(); }

 private:
  DescriptorInput input_;
};

}  // namespace kestrum::console

// The console on a web page's terminal emulator: keys come from the page, bytes go to the
// emulator, the size is the emulator's and the emulator answers the cursor query. The page's
// break key comes as the interrupt key's signal, ahead of the keys typed before it, and a resize
// as the window size's, so that the console's own break and resize paths take them.
#pragma once

#include "console/core/key_decoder.h"
#include "console/terminal.h"
#include "terminal_input.h"

namespace kestrum::console {

class PageTerminal final : public Terminal {
 public:
  void open();

  ScreenSize size() override;
  ScreenControls controls() const override { return kTerminalControls; }
  unsigned char erase_key() const override { return kDefaultEraseKey; }
  platform::WriteResult write(std::string_view bytes) override {
    return platform::write_fully(platform::Stream::kTerminal, bytes);
  }
  ReadResult read(int timeout_ms) override { return input_.read(timeout_ms); }
  std::optional<CursorPosition> await_cursor_report(int timeout_ms) override {
    return input_.await_cursor_report(timeout_ms);
  }
  void discard_input() override;

 private:
  ScreenSize size_{};
  TerminalInput input_;
};

}  // namespace kestrum::console

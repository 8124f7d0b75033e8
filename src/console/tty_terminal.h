// The console on a real terminal: raw keys, the terminal's own size and erase key, and the
// screen written with the few VT100 sequences that every terminal of today understands.
#pragma once

#include <termios.h>

#include "console/terminal.h"
#include "descriptor_io.h"
#include "runtime/system.h"

namespace kestrum::console {

// The settings of the run, made from those the terminal had: keys arrive one at a time with no
// echo and no translation, the flow-control, suspend, quit and literal-next keys arrive as key
// codes, and Ctrl-C alone still raises the interrupt signal, without flushing written output.
termios raw_mode(const termios& recorded);

// The screen size that TIOCGWINSZ reports, each at most 255; 25 rows, 80 columns where it
// reports none.
ScreenSize screen_size_of(int fd);

// The erase key the recorded settings name, or 127 where they name none that can be used.
unsigned char erase_key_of(const termios& recorded);

class TtyTerminal final : public Terminal {
 public:
  // Puts the terminal in raw mode through the run-time and takes its size and erase key.
  void open(int fd);

  ScreenSize size() const override { return size_; }
  ScreenControls controls() const override { return kTerminalControls; }
  unsigned char erase_key() const override { return erase_key_; }
  void write(std::string_view bytes) override { runtime::write_fully(fd_, bytes); }
  ReadResult read(int timeout_ms) override { return input_.read(timeout_ms); }
  void discard_input() override;

 private:
  int fd_ = -1;
  ScreenSize size_{};
  unsigned char erase_key_ = 0;
  DescriptorInput input_;
};

}  // namespace kestrum::console

/*
 * Opens the page's input, tracks its size and drops keys typed ahead.
 */
#include "page_terminal.h"

#include "platform/terminal_device.h"
#include "tty_terminal.h"

namespace kestrum::console {

void PageTerminal::open() {
  size_ = kDefaultSize;
  input_.open();
}

ScreenSize PageTerminal::size() {
  // A dimension reported as 0 keeps its last known value.
  size_ = screen_size_of(platform::terminal_size(), size_);
  return size_;
}

void PageTerminal::discard_input() {
  platform::discard_typed_input();
  input_.discard();
}

}  // namespace kestrum::console

#include "console/core/screen.h"

#include "console/core/codes.h"

namespace kestrum::console {

void Screen::reset(ScreenSize size, ScreenControls controls) {
  size_ = size;
  controls_ = controls;
  column_ = 0;
  row_ = 0;
}

void Screen::next_row() {
  // On the bottom row the terminal scrolls and the cursor stays there.
  if (row_ + 1 < size_.rows) ++row_;
}

void Screen::put(unsigned char code, TerminalBytes& out) {
  switch (code) {
    case kBell:
      break;
    case kBackspaceCode:
      if (column_ == 0) return;  // nothing to back over: nothing is sent
      --column_;
      break;
    case kLineFeed:
      next_row();
      break;
    case kCarriageReturn:
      column_ = 0;
      break;
    default:
      put_glyph(code, out);
      return;
  }
  // The controls go to the terminal as themselves.
  out.append(static_cast<char>(code));
}

void Screen::put_glyph(unsigned char code, TerminalBytes& out) {
  const cp437::Glyph g = cp437::glyph(code);
  out.append(std::string_view(g.bytes, g.length));
  if (column_ + 1 < size_.columns) {
    ++column_;
    return;
  }
  column_ = 0;
  next_row();
  out.append(controls_.wrap);
}

void Screen::put(std::string_view codes, TerminalBytes& out) {
  for (const char c : codes)
    put(static_cast<unsigned char>(c), out);
}

void Screen::clear(TerminalBytes& out) {
  column_ = 0;
  row_ = 0;
  out.append(controls_.clear);
}

}  // namespace kestrum::console

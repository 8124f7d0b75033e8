#include "console/screen.h"

#include <string_view>

namespace kestrum::console {
namespace {

constexpr std::string_view kClearSequence = "\x1b[2J";
constexpr std::string_view kHomeSequence = "\x1b[H";
// Terminals hold the cursor on the last column until the next character; this line end makes
// them wrap at once, as the console's cursor does.
constexpr std::string_view kWrapSequence = "\r\n";

}  // namespace

void Screen::reset(ScreenSize size, bool has_screen) {
  size_ = size;
  has_screen_ = has_screen;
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
    case kBackspace:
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
  if (has_screen_) out.append(kWrapSequence);
}

void Screen::put(std::string_view codes, TerminalBytes& out) {
  for (const char c : codes)
    put(static_cast<unsigned char>(c), out);
}

void Screen::clear(TerminalBytes& out) {
  column_ = 0;
  row_ = 0;
  if (has_screen_) {
    out.append(kClearSequence);
    out.append(kHomeSequence);
  }
}

}  // namespace kestrum::console

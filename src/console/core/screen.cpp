#include "console/core/screen.h"

#include <algorithm>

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
      std::fill(cells_, cells_ + column_, kBlank);  // the new row is blank up to the cursor
      break;
    case kCarriageReturn:
      column_ = 0;
      out.append(controls_.carriage_return);
      return;
    default:
      put_glyph(code, out);
      return;
  }
  // The controls go to the terminal as themselves.
  out.append(static_cast<char>(code));
}

void Screen::put_glyph(unsigned char code, TerminalBytes& out) {
  cells_[column_] = code;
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

CursorPosition Screen::clamped(CursorPosition at) const {
  const auto within = [](std::uint8_t value, std::uint8_t count) {
    return count > 0 && value >= count ? static_cast<std::uint8_t>(count - 1) : value;
  };
  return {within(at.row, size_.rows), within(at.column, size_.columns)};
}

void Screen::resize(ScreenSize size, std::optional<CursorPosition> at) {
  size_ = size;
  const CursorPosition to = clamped(at.value_or(cursor()));
  if (at && to.column < column_) {
    std::copy(cells_ + (column_ - to.column), cells_ + column_, cells_);
  } else if (to.column > column_) {
    // Text joined from the row above, which the console has not kept: blanks in its place.
    std::copy_backward(cells_, cells_ + column_, cells_ + to.column);
    std::fill(cells_, cells_ + (to.column - column_), kBlank);
  }
  row_ = to.row;
  column_ = to.column;
}

void Screen::redraw_row(CursorPosition at, TerminalBytes& out) {
  // Fewer than the columns, so drawing them again never wraps and each lands in its own cell.
  const std::uint8_t kept = column_;
  const CursorPosition to = clamped(at);
  row_ = to.row;
  column_ = to.column;
  if (column_ != 0) {
    put(kCarriageReturn, out);
    put(kLineFeed, out);
  }
  for (std::uint8_t i = 0; i < kept; ++i)
    put_glyph(cells_[i], out);
}

}  // namespace kestrum::console

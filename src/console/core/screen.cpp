#include "console/core/screen.h"

#include <algorithm>

#include "console/core/codes.h"

namespace kestrum::console {
namespace {

// The erasing of the character before the cursor within its row: back over it, a blank on it,
// back again.
constexpr std::string_view kEraseInRow = "\b \b";
// The final bytes of the cursor movements that erase at the end of the row above: up one row,
// right by a count, and erase from the cursor to the row's end, which blanks the last column
// without leaving the cursor waiting there to wrap.
constexpr char kCursorUp = 'A';
constexpr char kCursorRight = 'C';
constexpr char kEraseToRowEnd = 'K';

void append_number(unsigned value, TerminalBytes& out) {
  char digits[3];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0)
    out.append(digits[--n]);
}

}  // namespace

void Screen::reset(ScreenSize size, ScreenControls controls) {
  size_ = size;
  controls_ = controls;
  column_ = 0;
  row_ = 0;
  restart_text(0);
}

void Screen::restart_text(std::uint8_t blanks) {
  std::fill(text_, text_ + blanks, kBlank);
  text_length_ = blanks;
  rows_above_ = 0;
}

void Screen::drop_last_cell() {
  if (text_length_ > 0) --text_length_;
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
      drop_last_cell();
      break;
    case kLineFeed:
      next_row();
      restart_text(column_);  // the new row is blank up to the cursor
      break;
    case kCarriageReturn:
      column_ = 0;
      restart_text(0);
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
  if (text_length_ == kTextCapacity) {
    // Cut the text from its start, keeping the current row and the one above it whole.
    constexpr std::size_t kCut = kTextCapacity - kMaxDimension;
    std::copy(text_ + kCut, text_ + kTextCapacity, text_);
    text_length_ = static_cast<std::uint16_t>(text_length_ - kCut);
    const unsigned before_row = static_cast<unsigned>(text_length_ - column_);
    const unsigned kept_above = size_.columns > 0 ? before_row / size_.columns : 0;
    rows_above_ = static_cast<std::uint8_t>(std::min<unsigned>(rows_above_, kept_above));
  }
  text_[text_length_++] = code;
  const cp437::Glyph g = cp437::glyph(code);
  out.append(std::string_view(g.bytes, g.length));
  if (column_ + 1 < size_.columns) {
    ++column_;
    return;
  }
  column_ = 0;
  next_row();
  // The row just filled is above the cursor now, unless a scroll has taken the top row away.
  rows_above_ = static_cast<std::uint8_t>(std::min<unsigned>(rows_above_ + 1u, row_));
  out.append(controls_.wrap);
}

void Screen::erase(TerminalBytes& out) {
  if (column_ > 0) {
    --column_;
    drop_last_cell();
    out.append(kEraseInRow);
    return;
  }
  // At the start of a row: the character is at the end of the row above, if the text wrapped
  // from there and the screen still shows it; otherwise nothing of it is shown to erase.
  if (rows_above_ == 0 || controls_.control_sequence.empty() || size_.columns == 0) return;
  --rows_above_;
  --row_;
  column_ = static_cast<std::uint8_t>(size_.columns - 1);
  drop_last_cell();
  out.append(controls_.control_sequence);
  out.append(kCursorUp);
  // A count of 0 would mean 1: on a one-column screen the cursor is already in place.
  if (column_ > 0) {
    out.append(controls_.control_sequence);
    append_number(column_, out);
    out.append(kCursorRight);
  }
  out.append(controls_.control_sequence);
  out.append(kEraseToRowEnd);
}

void Screen::put(std::string_view codes, TerminalBytes& out) {
  for (const char c : codes)
    put(static_cast<unsigned char>(c), out);
}

void Screen::echo(const Echo& echo, TerminalBytes& out) {
  for (const EchoStep step : echo.steps()) {
    switch (step.kind) {
      case EchoStep::Kind::kCharacter:
        put_glyph(step.code, out);
        break;
      case EchoStep::Kind::kErase:
        erase(out);
        break;
      case EchoStep::Kind::kLineEnd:
        put(kCarriageReturn, out);
        put(kLineFeed, out);
        break;
    }
  }
}

void Screen::clear(TerminalBytes& out) {
  column_ = 0;
  row_ = 0;
  restart_text(0);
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
  // Clamped with no word from the terminal, the row keeps its head; a terminal that re-wraps
  // keeps the tail that ends at the cursor, the last to.column cells of the text.
  if (!at && to.column < column_)
    text_length_ = static_cast<std::uint16_t>(text_length_ - (column_ - to.column));
  if (to.column > text_length_) {
    // Text joined from the row above, which the console has not kept: blanks in its place.
    const std::uint16_t missing = static_cast<std::uint16_t>(to.column - text_length_);
    std::copy_backward(text_, text_ + text_length_, text_ + to.column);
    std::fill(text_, text_ + missing, kBlank);
    text_length_ = to.column;
  }
  row_ = to.row;
  column_ = to.column;
  // A terminal that re-wraps its rows puts the cursor where the text, laid out on the new width,
  // ends: then the rows above hold the rest of it. Anywhere else they are not known to.
  const unsigned before_row = static_cast<unsigned>(text_length_ - column_);
  const bool rewrapped = at && size_.columns > 0 && before_row % size_.columns == 0;
  rows_above_ =
      rewrapped ? static_cast<std::uint8_t>(std::min<unsigned>(before_row / size_.columns, row_))
                : 0;
}

void Screen::redraw_row(CursorPosition at, TerminalBytes& out) {
  // Fewer than the columns, so drawing them again never wraps and each lands in its own cell.
  const std::uint8_t kept = column_;
  unsigned char cells[kMaxDimension];
  std::copy(row_cells(), row_cells() + kept, cells);
  const CursorPosition to = clamped(at);
  row_ = to.row;
  column_ = to.column;
  if (column_ != 0) {
    put(kCarriageReturn, out);
    put(kLineFeed, out);
  }
  // The text starts again with this row: the rows above are another program's now.
  column_ = 0;
  restart_text(0);
  for (std::uint8_t i = 0; i < kept; ++i)
    put_glyph(cells[i], out);
}

}  // namespace kestrum::console

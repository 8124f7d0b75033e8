// The screen as the console sees it: a cursor model of column and row, and the translation of
// console codes into the bytes that make the terminal show the same thing. The console keeps no
// copy of the screen's contents, only where the cursor is.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/core/terminal_bytes.h"

namespace kestrum::console {

struct ScreenSize {
  std::uint8_t rows;
  std::uint8_t columns;
};

/// The sequences beyond characters and controls that a terminal needs; a plain stream (no
/// terminal at all) needs none, and then the screen sends only characters, line ends,
/// backspaces and bells.
struct ScreenControls {
  std::string_view clear;  // blanks the screen and homes the cursor
  std::string_view wrap;   // moves on to the next row after a character in the last column
};

/// The few VT100 sequences that every terminal of today understands. Terminals hold the cursor
/// on the last column until the next character; the wrap's line end makes them move on at
/// once, as the console's cursor does.
inline constexpr ScreenControls kTerminalControls{"\x1b[2J\x1b[H", "\r\n"};

class Screen {
 public:
  void reset(ScreenSize size, ScreenControls controls);

  // Moves the cursor model for one console code and appends what the terminal needs.
  void put(unsigned char code, TerminalBytes& out);
  // Puts each code of a run in turn.
  void put(std::string_view codes, TerminalBytes& out);
  // Blanks the screen and homes the cursor.
  void clear(TerminalBytes& out);

  std::uint8_t column() const { return column_; }
  std::uint8_t row() const { return row_; }

 private:
  // A character code: its glyph, and the wrap when it fills the last column.
  void put_glyph(unsigned char code, TerminalBytes& out);
  void next_row();

  ScreenSize size_{};
  ScreenControls controls_{};
  std::uint8_t column_ = 0;
  std::uint8_t row_ = 0;
};

}  // namespace kestrum::console

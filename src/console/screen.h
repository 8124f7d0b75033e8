// The screen as the console sees it: a cursor model of column and row, and the translation of
// console codes into the bytes that make the terminal show the same thing. The console keeps no
// copy of the screen's contents, only where the cursor is.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/codes.h"
#include "console/terminal.h"
#include "console/terminal_bytes.h"

namespace kestrum::console {

class Screen {
 public:
  // has_screen false: the bytes go to a plain stream, so only characters, line ends, backspace
  // and the bell are sent, never a cursor-only or clearing sequence.
  void reset(ScreenSize size, bool has_screen);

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
  bool has_screen_ = false;
  std::uint8_t column_ = 0;
  std::uint8_t row_ = 0;
};

}  // namespace kestrum::console

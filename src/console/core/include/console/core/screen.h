// The screen as the console sees it: a cursor model of column and row, and the translation of
// console codes into the bytes that make the terminal show the same thing. The console keeps no
// copy of the screen's contents, only where the cursor is and the text written since the
// cursor's row began, over the rows it has wrapped: to erase a typed character back across a
// wrap, and to draw the current row again after a stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/core/echo.h"
#include "console/core/terminal_bytes.h"

namespace kestrum::console {

/// The most columns (and rows) the console uses, however large the terminal.
inline constexpr unsigned kMaxDimension = 255;

struct ScreenSize {
  std::uint8_t rows;
  std::uint8_t columns;
};

/// A place on the screen, from 0.
struct CursorPosition {
  std::uint8_t row;
  std::uint8_t column;
  friend constexpr bool operator==(CursorPosition, CursorPosition) = default;
};

/// The sequences beyond characters and controls that a terminal needs; a plain stream (no
/// terminal at all) needs none, and then the screen sends only characters, line ends,
/// backspaces and bells.
struct ScreenControls {
  std::string_view clear;   // blanks the screen and homes the cursor
  std::string_view wrap;    // moves on to the next row after a character in the last column
  std::string_view locate;  // asks where the cursor is; the terminal answers with a report
  // What a carriage return sends: itself to a terminal, nothing to a file or a pipe, where a
  // line ends with the line feed alone.
  std::string_view carriage_return;
  // The introducer of the cursor movements that take an erase back to the row above; empty
  // where there is no cursor to move (a plain stream never wraps a row the dialogue writes).
  std::string_view control_sequence = {};
};

/// The few VT100 sequences that every terminal of today understands. Terminals hold the cursor
/// on the last column until the next character; the wrap's line end makes them move on at
/// once, as the console's cursor does.
inline constexpr ScreenControls kTerminalControls{"\x1b[2J\x1b[H", "\r\n", "\x1b[6n", "\r",
                                                  "\x1b["};
/// A plain stream to a terminal (standard output, when the keys come from elsewhere), and to a
/// file or a pipe.
inline constexpr ScreenControls kPlainTerminalControls{"", "", "", "\r"};
inline constexpr ScreenControls kPlainFileControls{"", "", "", ""};

class Screen {
 public:
  void reset(ScreenSize size, ScreenControls controls);

  // Moves the cursor model for one console code and appends what the terminal needs.
  void put(unsigned char code, TerminalBytes& out);
  // Puts each code of a run in turn.
  void put(std::string_view codes, TerminalBytes& out);
  // Shows the echo of a key: characters as their glyphs (a control code too), erasing as the
  // removal of the character before the cursor, from the last column of the row above when the
  // cursor is at the start of a row that the text has wrapped onto.
  void echo(const Echo& echo, TerminalBytes& out);
  // Blanks the screen and homes the cursor.
  void clear(TerminalBytes& out);

  // The terminal's new size, from now on followed by the wrap, the scroll and the cursor, and
  // where the terminal has put the cursor if it has said. A terminal that re-wraps its rows
  // moves the head of the current row up with the rest of its line, so the row keeps the tail
  // of its text that ends at the cursor; with no word the cursor is clamped into the new size.
  void resize(ScreenSize size, std::optional<CursorPosition> at);
  // The cursor is at `at`, other output having moved it: the current row's text up to the
  // cursor (the prompt and what has been typed) is drawn again, on a fresh row unless `at` is
  // at the start of one.
  void redraw_row(CursorPosition at, TerminalBytes& out);

  std::uint8_t column() const { return column_; }
  std::uint8_t row() const { return row_; }
  CursorPosition cursor() const { return {row_, column_}; }
  // `at` moved into the screen, as the cursor could be.
  CursorPosition clamped(CursorPosition at) const;

 private:
  // A character code: its glyph, and the wrap when it fills the last column.
  void put_glyph(unsigned char code, TerminalBytes& out);
  void erase(TerminalBytes& out);
  void next_row();
  // The text starts afresh at the cursor, `blanks` blank cells before it on its row.
  void restart_text(std::uint8_t blanks);
  void drop_last_cell();
  // The cells of the current row before the cursor: the last column_ of the text.
  const unsigned char* row_cells() const { return text_ + (text_length_ - column_); }

  // Enough for a row of the widest screen above the current one, the most an erase goes back
  // over before the text is cut from its start.
  static constexpr std::size_t kTextCapacity = 2 * kMaxDimension;

  ScreenSize size_{};
  ScreenControls controls_{};
  std::uint8_t column_ = 0;
  std::uint8_t row_ = 0;
  // The codes shown since the cursor's row began (a line end, a clear, a redraw), over the rows
  // they have wrapped onto; never fewer than column_.
  unsigned char text_[kTextCapacity] = {};
  std::uint16_t text_length_ = 0;
  // How many rows above the cursor's the text has wrapped from, as far as the screen still
  // shows them (a scroll takes the top one away).
  std::uint8_t rows_above_ = 0;
};

}  // namespace kestrum::console

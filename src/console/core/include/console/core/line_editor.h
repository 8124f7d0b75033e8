// The line editor: builds one typed line in the line buffer from keys, with the recall keys that
// re-type the previous line, and hands the complete line to the readers character by character.
// It only edits and says what to echo; it never reads, writes or stops anything itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/core/echo.h"
#include "console/core/key.h"

namespace kestrum::console {

class LineEditor {
 public:
  static constexpr std::uint8_t kMaxChars = kMaxLineChars;
  static constexpr std::size_t kBufferSize = kMaxChars + 2;  // the line end: CR LF

  // Empties everything, the line buffer's bytes included: the state of a fresh start.
  void reset();

  // True when the readers have taken the whole current line and need a new one.
  bool line_used_up() const { return read_position_ >= line_length_; }
  // Starts editing a new line over the old one.
  void begin_line();
  // Applies one key and adds its echo; true when the key completed the line. Control keys
  // without a use here are ignored. A line from a stream longer than a line can be is
  // delivered as the no-code character alone, which no reader takes for an answer.
  bool apply(Key key, Echo& echo);

  // The character at the read position of a complete line (line_used_up() false).
  unsigned char peek() const { return buffer_[read_position_]; }
  void take() {
    if (!line_used_up()) ++read_position_;
  }

  // The characters typed so far on the line being edited.
  std::string_view typed() const { return view(length_); }
  // The complete line with its line end, as the readers get it.
  std::string_view line() const { return view(line_length_); }

 private:
  std::string_view view(std::size_t n) const { return {reinterpret_cast<const char*>(buffer_), n}; }
  bool erase_one(Echo& echo);
  bool recall_one(Echo& echo);

  unsigned char buffer_[kBufferSize] = {};
  std::uint8_t length_ = 0;         // characters typed on the line being edited
  std::uint8_t line_length_ = 0;    // the complete line with its line end
  std::uint8_t read_position_ = 0;  // how much of the complete line the readers have taken
  std::uint8_t recall_limit_ = 0;
  // A character from a stream came with the line full: the line cannot be read as it was
  // written.
  bool overflowed_ = false;
};

}  // namespace kestrum::console

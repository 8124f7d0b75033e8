/*
 * Edits one line in place: a key changes the length or the buffer and adds the matching steps to
 * the echo, until Enter appends the line end and apply returns true. Erased and earlier text stays
 * in the buffer beyond the length, which is what recall reads, so begin_line resets the counters
 * and leaves the codes alone.
 */
#include "console/core/line_editor.h"

#include "console/core/codes.h"

namespace kestrum::console {

void LineEditor::reset() {
  *this = LineEditor{};
}

void LineEditor::begin_line() {
  // Recall may reach as far as the previous line went, its line end included.
  recall_limit_ = line_length_;
  length_ = 0;
  line_length_ = 0;
  read_position_ = 0;
  overflowed_ = false;
}

bool LineEditor::erase_one(Echo& echo) {
  if (length_ == 0) return false;
  --length_;
  echo.add_erase();
  return true;
}

bool LineEditor::recall_one(Echo& echo) {
  // The previous line's carriage return, or anything below a blank, ends what can be recalled.
  if (length_ >= recall_limit_ || length_ >= kMaxChars) return false;
  // Typing "ab" over an earlier "hello" and pressing Enter leaves a carriage return at index 2, so
  // the old "o" behind it stays out of reach.
  const unsigned char next = buffer_[length_];
  if (next < kBlank) return false;
  ++length_;
  echo.add_character(next);
  return true;
}

bool LineEditor::apply(Key key, Echo& echo) {
  switch (key) {
    case Key::kBackspace:
    case Key::kEraseOne:
      erase_one(echo);
      return false;
    case Key::kEsc:
    case Key::kEraseLine:
      while (erase_one(echo)) {
      }
      return false;
    case Key::kRecallOne:
      recall_one(echo);
      return false;
    case Key::kRecallAll:
      while (recall_one(echo)) {
      }
      return false;
    case Key::kEnter:
      // A stream line that was too long is handed on as one no-code character, not as its first
      // part.
      if (overflowed_) {
        buffer_[0] = kNoCodeCharacter;
        length_ = 1;
      }
      buffer_[length_] = kCarriageReturn;
      buffer_[length_ + 1] = kLineFeed;
      line_length_ = static_cast<std::uint8_t>(length_ + 2);
      read_position_ = 0;
      echo.add_line_end();
      return true;
    default:
      break;
  }
  if (!is_character(key)) return false;
  if (length_ >= kMaxChars) {
    overflowed_ = overflowed_ || is_stream_character(key);
    return false;
  }
  const unsigned char code = code_of(key);
  buffer_[length_++] = code;
  // What is typed beyond the earlier line can be recalled too once erased.
  if (length_ > recall_limit_) recall_limit_ = length_;
  echo.add_character(code);
  return false;
}

}  // namespace kestrum::console

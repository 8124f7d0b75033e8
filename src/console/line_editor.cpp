/*
 * Edits one input line in place over the previous one: apply() takes each key, changes the buffer
 * and adds the echo, and returns true once Enter completes the line. begin_line() comes before
 * each new line and keeps the old bytes for recall.
 */
#include "console/line_editor.h"

#include "console/codes.h"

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
}

bool LineEditor::erase_one(Echo& echo) {
  if (length_ == 0) return false;
  // The character stays in the buffer, so recall_one() can bring it back.
  --length_;
  echo.add(kBackspace);
  echo.add(kBlank);
  echo.add(kBackspace);
  return true;
}

bool LineEditor::recall_one(Echo& echo) {
  // The previous line's carriage return, or anything below a blank, ends what can be recalled.
  if (length_ >= recall_limit_ || length_ >= kMaxChars) return false;
  const unsigned char next = buffer_[length_];
  if (next < kBlank) return false;
  ++length_;
  echo.add(next);
  return true;
}

bool LineEditor::apply(int key, Echo& echo) {
  switch (key) {
    case kBackspace:
    case kKeyBackspace2:
      erase_one(echo);
      return false;
    case kEsc:
    case kKeyEraseLine:
      while (erase_one(echo)) {
      }
      return false;
    case kKeyRecallOne:
      recall_one(echo);
      return false;
    case kKeyRecallAll:
      while (recall_one(echo)) {
      }
      return false;
    case kCarriageReturn:
      buffer_[length_] = kCarriageReturn;
      buffer_[length_ + 1] = kLineFeed;
      // Typing 12 and Enter stores 4 bytes, and the next begin_line() makes 4 the recall limit.
      line_length_ = static_cast<std::uint8_t>(length_ + 2);
      read_position_ = 0;
      echo.add(kCarriageReturn);
      echo.add(kLineFeed);
      return true;
    default:
      break;
  }
  if (key < kBlank || key > 255 || length_ >= kMaxChars) return false;
  const auto code = static_cast<unsigned char>(key);
  buffer_[length_++] = code;
  // Characters typed beyond the old line can be recalled after erasing too.
  if (length_ > recall_limit_) recall_limit_ = length_;
  echo.add(code);
  return false;
}

}  // namespace kestrum::console

/*
 * Joins the key decoder, the line editor and the screen: next takes one decoded key, applies it to
 * the line and returns its echo as terminal bytes. The returned views share one buffer, so each
 * lasts only until that buffer is filled again.
 */
#include "console/core/line_input.h"

namespace kestrum::console {

void LineInput::reset(unsigned char erase_key) {
  decoder_.reset(erase_key);
  editor_.reset();
}

std::string_view LineInput::shown(Screen& screen, std::string_view codes) {
  bytes_.clear();
  screen.put(codes, bytes_);
  return bytes_.view();
}

LineInput::Step LineInput::next(Screen& screen) {
  using Kind = Step::Kind;
  const std::optional<Key> key = decoder_.next();
  if (!key) return {Kind::kNeedInput, {}};
  // The end bypasses the editor, so it does not complete a line in progress.
  if (*key == Key::kEnd) return {Kind::kEnded, {}};
  echo_.clear();
  const bool complete = editor_.apply(*key, echo_);
  bytes_.clear();
  screen.echo(echo_, bytes_);
  return {complete ? Kind::kLine : Kind::kEcho, bytes_.view()};
}

std::string_view LineInput::break_text(Screen& screen, bool echoed) {
  discard();
  return shown(screen, echoed ? kBreakRowEnd : kBreakText);
}

}  // namespace kestrum::console

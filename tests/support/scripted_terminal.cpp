#include "support/scripted_terminal.h"

namespace kestrum::testing {

using console::ReadResult;

ScriptedTerminal::ScriptedTerminal(std::string_view input, console::ScreenSize size,
                                   TerminalKind kind)
    : size_(size), kind_(kind) {
  type(input);
}

void ScriptedTerminal::type(std::string_view bytes) {
  for (const char c : bytes) {
    input_.push_back(c == kPause ? ReadResult::of(ReadResult::Kind::kTimeout)
                                 : ReadResult::of(static_cast<unsigned char>(c)));
  }
}

void ScriptedTerminal::type_raw(std::string_view bytes) {
  for (const char c : bytes)
    input_.push_back(ReadResult::of(static_cast<unsigned char>(c)));
}

console::ScreenControls ScriptedTerminal::controls() const {
  if (controls_) return *controls_;
  return kind_ == TerminalKind::kScreen ? console::kTerminalControls : console::kPlainFileControls;
}

platform::WriteResult ScriptedTerminal::write(std::string_view bytes) {
  writes_.emplace_back(bytes);
  return {platform::WriteOutcome::kWritten, 0, 1};
}

ReadResult ScriptedTerminal::read_script(int timeout_ms) {
  while (position_ < input_.size()) {
    const ReadResult next = input_[position_++];
    if (next.kind != ReadResult::Kind::kTimeout) return next;
    if (timeout_ms >= 0) return next;  // a pause only shows to a timed read
  }
  // The script has run out: a timed read sees silence, an untimed one sees the input end.
  return ReadResult::of(timeout_ms >= 0 ? ReadResult::Kind::kTimeout : ReadResult::Kind::kEnd);
}

ReadResult ScriptedTerminal::read(int timeout_ms) {
  if (kind_ == TerminalKind::kScreen) return read_script(timeout_ms);
  // A stream is read as the stream terminal reads it: never timed, framed by the filter.
  for (;;) {
    if (const auto result = filter_.next()) return *result;
    filter_.feed(read_script(console::kWaitWithoutLimit));
  }
}

void ScriptedTerminal::discard_input() {
  position_ = input_.size();
  filter_.discard();
  ++discards_;
}

std::string ScriptedTerminal::output() const {
  std::string all;
  for (const auto& w : writes_)
    all += w;
  return all;
}

}  // namespace kestrum::testing

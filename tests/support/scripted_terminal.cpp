#include "support/scripted_terminal.h"

namespace kestrum::testing {

ScriptedTerminal::ScriptedTerminal(std::string_view input, console::ScreenSize size,
                                   bool has_screen)
    : size_(size), has_screen_(has_screen) {
  type(input);
}

void ScriptedTerminal::type(std::string_view bytes) {
  for (const char c : bytes) {
    input_.push_back(Byte{c == kPause ? console::kReadTimeout : static_cast<unsigned char>(c)});
  }
}

void ScriptedTerminal::type_raw(std::string_view bytes) {
  for (const char c : bytes)
    input_.push_back(Byte{static_cast<unsigned char>(c)});
}

void ScriptedTerminal::write(std::string_view bytes) {
  writes_.emplace_back(bytes);
}

int ScriptedTerminal::read_byte(int timeout_ms) {
  while (position_ < input_.size()) {
    const Byte next = input_[position_++];
    if (next.value != console::kReadTimeout) return next.value;
    if (timeout_ms >= 0) return console::kReadTimeout;  // a pause only shows to a timed read
  }
  // The script has run out: a timed read sees silence, an untimed one sees the input end.
  return timeout_ms >= 0 ? console::kReadTimeout : console::kReadEnd;
}

void ScriptedTerminal::discard_input() {
  position_ = input_.size();
  ++discards_;
}

std::string ScriptedTerminal::output() const {
  std::string all;
  for (const auto& w : writes_)
    all += w;
  return all;
}

}  // namespace kestrum::testing

// The keys of the console: what the key decoder makes of terminal input and what the line
// editor acts on.
#pragma once

#include <cstdint>

#include "console/core/codes.h"

namespace kestrum::console {

/// A key: every console code 0-255 is the key of that code (the character keys 32-255 among
/// them), and the control keys the line editor knows have names of their own. kEnd says that
/// no key will come any more. From kCharacterBase on, a key types the character of its low
/// byte whatever that is, a control code too: the characters of a line from a stream, where
/// no byte is an editing key.
enum class Key : std::uint16_t {
  kEraseLine = 1,  // Ctrl-A
  kRecallOne = 4,  // Ctrl-D
  kRecallAll = 6,  // Ctrl-F
  kBackspace = 8,
  kEnter = 13,     // carriage return
  kEraseOne = 19,  // Ctrl-S, a second Backspace
  kEsc = 27,
  kEnd = 256,  // the key input has ended: the terminal hung up, or the input ran out
  kCharacterBase = 0x200,
};

/// The key of a console code.
constexpr Key key_of(unsigned char code) {
  return static_cast<Key>(code);
}

/// The key that types `code` as a character, never as an editing key.
constexpr Key character_key(unsigned char code) {
  return static_cast<Key>(static_cast<unsigned>(Key::kCharacterBase) + code);
}

/// True for the keys that type a character into the line: codes 32-255, and every character
/// key.
constexpr bool is_character(Key key) {
  return (key >= key_of(kBlank) && key < Key::kEnd) || key >= Key::kCharacterBase;
}

/// True for a character from a stream, which has no line length to stop at.
constexpr bool is_stream_character(Key key) {
  return key >= Key::kCharacterBase;
}

constexpr unsigned char code_of(Key key) {
  return static_cast<unsigned char>(key);
}

}  // namespace kestrum::console

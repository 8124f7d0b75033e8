// The console codes with a meaning beyond a character: the controls the screen acts on and the
// keys that the decoder and the line editor single out.
#pragma once

namespace kestrum::console {

inline constexpr unsigned char kBreakCode = 3;  // Ctrl-C, the break key
inline constexpr unsigned char kBell = 7;
inline constexpr unsigned char kBackspaceCode = 8;
inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kCarriageReturn = 13;  // also what Enter sends
inline constexpr unsigned char kEscCode = 27;
// The blank; every code below it is a control, never a character of a typed line.
inline constexpr unsigned char kBlank = 32;
// What stands in a line from a stream for a character that has no console code (U+2212, a
// full-width digit, a malformed UTF-8 byte) and for a line longer than a line can be: a
// character that no answer may contain, so that the reader refuses the answer it is part of.
inline constexpr unsigned char kNoCodeCharacter = '?';

}  // namespace kestrum::console

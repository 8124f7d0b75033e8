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
// The blank; every code below it is a control, never a character of a line.
inline constexpr unsigned char kBlank = 32;

}  // namespace kestrum::console

// The PC character set: what each console code 0-255 looks like, and which typed Unicode
// characters have a console code of their own.
#pragma once

#include <cstddef>
#include <optional>

namespace kestrum::console::cp437 {

// The longest UTF-8 form of a glyph: every glyph lies in the Basic Multilingual Plane.
inline constexpr std::size_t kMaxGlyphBytes = 3;

struct Glyph {
  char bytes[kMaxGlyphBytes];
  unsigned char length;
};

// The UTF-8 form of the glyph shown for a console code. Codes 0, 32 and 255 show as a blank; no
// glyph is a control character, so writing one can never make the terminal act.
Glyph glyph(unsigned char code);

// The console code 128-255 whose glyph is the Unicode character `code_point`, if there is one.
// Characters shown at codes below 128 are not typed through here: they have keys of their own.
std::optional<unsigned char> code_for(char32_t code_point);

}  // namespace kestrum::console::cp437

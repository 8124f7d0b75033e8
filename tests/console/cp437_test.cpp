// The glyph table: a few codes whose glyph is known by heart, and the properties that keep the
// terminal safe and typed characters round-trippable.
#include "console/core/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrum::console {
namespace {

std::string glyph_text(unsigned char code) {
  const cp437::Glyph g = cp437::glyph(code);
  return {g.bytes, g.length};
}

TEST(Cp437, KnownGlyphs) {
  const struct {
    unsigned char code;
    const char* utf8;
  } cases[] = {
      {0, " "},        {1, "\u263A"},   {9, "\u25CB"},   {12, "\u2640"},  {27, "\u2190"},
      {32, " "},       {'A', "A"},      {'~', "~"},      {127, "\u2302"}, {128, "\u00C7"},
      {130, "\u00E9"}, {158, "\u20A7"}, {176, "\u2591"}, {196, "\u2500"}, {219, "\u2588"},
      {224, "\u03B1"}, {225, "\u00DF"}, {254, "\u25A0"}, {255, " "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glyph_text(c.code), c.utf8) << "code " << int{c.code};
  }
}

TEST(Cp437, NoGlyphIsAControlCharacter) {
  for (unsigned code = 0; code < 256; ++code) {
    const std::string g = glyph_text(static_cast<unsigned char>(code));
    ASSERT_FALSE(g.empty());
    for (const char ch : g) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code;
    }
    // U+0080-U+009F (C1 controls) would be encoded as C2 80 - C2 9F.
    EXPECT_FALSE(g.size() == 2 && static_cast<unsigned char>(g[0]) == 0xC2 &&
                 static_cast<unsigned char>(g[1]) < 0xA0)
        << "code " << code;
  }
}

TEST(Cp437, HighCodesComeBackFromTheirCharacter) {
  for (unsigned code = 128; code < 255; ++code) {
    const std::string g = glyph_text(static_cast<unsigned char>(code));
    char32_t cp = 0;
    if (g.size() == 2) {
      cp = static_cast<char32_t>(((g[0] & 0x1F) << 6) | (g[1] & 0x3F));
    } else {
      ASSERT_EQ(g.size(), 3u) << "code " << code;
      cp = static_cast<char32_t>(((g[0] & 0x0F) << 12) | ((g[1] & 0x3F) << 6) | (g[2] & 0x3F));
    }
    EXPECT_EQ(cp437::code_for(cp), code) << "code " << code;
  }
  EXPECT_EQ(cp437::code_for(U'\u00A0'), 255);  // shown as a blank, typed as its own code
}

TEST(Cp437, CharactersWithoutAHighCodeHaveNone) {
  for (const char32_t cp : {U'a', U' ', U'\u263A', U'\u2302', U'\u20AC', U'\U0001F600'}) {
    EXPECT_FALSE(cp437::code_for(cp).has_value()) << static_cast<unsigned>(cp);
  }
}

}  // namespace
}  // namespace kestrum::console

// A printed number placed in a field: blanks on the left up to the field width, never cut.
#pragma once

#include <string_view>

namespace kestrum::numtext {

void write_in_field(std::string_view text, int width);

}  // namespace kestrum::numtext

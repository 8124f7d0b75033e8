#include "field.h"

#include <cstddef>
#include <string_view>

#include "runtime/channels.h"

namespace kestrum::numtext {
namespace {

// Written in pieces of at most this many blanks, so any field width needs no buffer.
constexpr std::string_view kBlanks = "                                ";

}  // namespace

void write_in_field(std::string_view text, int width) {
  if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
    std::size_t padding = static_cast<std::size_t>(width) - text.size();
    while (padding > 0) {
      const std::size_t piece = padding < kBlanks.size() ? padding : kBlanks.size();
      runtime::write_text(kBlanks.substr(0, piece));
      padding -= piece;
    }
  }
  runtime::write_text(text);
}

}  // namespace kestrum::numtext

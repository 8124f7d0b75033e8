/*
 * Feeds the input channel from one shared string and position: the first callback peeks, the
 * second advances, and binding again starts over.
 */
#include "numtext/string_input.h"

#include <string>

#include "runtime/channels.h"

namespace kestrum::testing {
namespace {

std::string g_text;
std::size_t g_position = 0;

const runtime::InputChannel kStringInput{[]() -> runtime::InputChar {
                                           if (g_position == g_text.size()) return std::nullopt;
                                           // Byte 0xB1 gives 177, not a negative code where char
                                           // is signed.
                                           return static_cast<unsigned char>(g_text[g_position]);
                                         },
                                         [] {
                                           // Never passes the size, so the equality test above
                                           // still finds the end.
                                           if (g_position < g_text.size()) ++g_position;
                                         }};

}  // namespace

void bind_string_input(std::string text) {
  g_text = std::move(text);
  g_position = 0;
  runtime::bind_input(kStringInput);
}

std::size_t string_input_taken() {
  return g_position;
}

}  // namespace kestrum::testing

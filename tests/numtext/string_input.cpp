#include "numtext/string_input.h"

#include <string>

#include "runtime/runtime.h"

namespace kestrum::testing {
namespace {

std::string g_text;
std::size_t g_position = 0;

const runtime::InputChannel kStringInput{
    [] {
      return g_position < g_text.size() ? static_cast<unsigned char>(g_text[g_position])
                                        : runtime::kEndOfInput;
    },
    [] {
      if (g_position < g_text.size()) ++g_position;
    },
    [] {}};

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

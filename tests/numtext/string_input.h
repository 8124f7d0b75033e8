// A fake standard input over a fixed string, for reads that need exact control of each
// character (end of input, code 26), which the console never delivers.
#pragma once

#include <cstddef>
#include <string>

namespace kestrum::testing {

void bind_string_input(std::string text);
// How many characters the reads have taken so far.
std::size_t string_input_taken();

}  // namespace kestrum::testing

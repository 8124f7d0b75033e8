// Reading one answer from standard input: skip the blanks and line ends before it, collect its
// token, convert it. What ends the token stays unread for the next operation on the input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "numtext/numtext.h"
#include "runtime/channels.h"

namespace kestrum::numtext {
namespace {

// Codes up to this one are passed over before a token and end it after it has begun.
constexpr unsigned char kHighestSeparator = 32;
// The end-of-file character: it ends the input and is never taken.
constexpr unsigned char kEndOfFile = 26;
// The most characters of a token; what follows a full token is left unread.
constexpr std::size_t kTokenMax = 32;

bool ends_input(runtime::InputChar c) {
  return !c || *c == kEndOfFile;
}

}  // namespace

std::int32_t read_whole_number() {
  return read_whole_number_if_any().value_or(0);
}

std::optional<std::int32_t> read_whole_number_if_any() {
  runtime::InputChar c = runtime::next_input_char();
  while (!ends_input(c) && *c <= kHighestSeparator) {
    runtime::take_input_char();
    c = runtime::next_input_char();
  }
  // Also the way out while a result is pending: the input then reads as ended.
  if (ends_input(c)) return std::nullopt;

  char token[kTokenMax];
  std::size_t length = 0;
  while (length < kTokenMax && c && *c > kHighestSeparator) {
    token[length++] = static_cast<char>(*c);
    runtime::take_input_char();
    // A full token is not looked past: the 33rd character is left as it is.
    if (length < kTokenMax) c = runtime::next_input_char();
  }

  const auto value = text_to_whole(std::string_view(token, length));
  if (!value) {
    runtime::set_io_result(runtime::Error::kInvalidNumber);
    return 0;
  }
  return *value;
}

}  // namespace kestrum::numtext

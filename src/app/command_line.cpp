#include "app/command_line.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "app/version.h"
#include "runtime/frame.h"
#include "runtime/standard_streams.h"

namespace kestrum::app {
namespace {

constexpr std::string_view kUsage =
    "Usage: kestrum [--help | --version] [--]\n"
    "\n"
    "kestrum adds two vectors in the plane in its own 40-bit floating-point\n"
    "arithmetic. It asks for each vector's whole-number magnitude and its direction\n"
    "in whole degrees, then reports the resultant's length and its direction ratio:\n"
    "the cosine sum, rounded to a whole number, over the sine sum. Keys and screen\n"
    "are the terminal; standard input, when it is not one, gives the answers, and\n"
    "standard output, when it is not one, receives the plain transcript.\n"
    "\n"
    "Keys:\n"
    "  Backspace, Ctrl-S   remove the last character\n"
    "  Esc, Ctrl-A         clear the line\n"
    "  Ctrl-D              recall one character of the previous line\n"
    "  Ctrl-F              recall the rest of the previous line\n"
    "  Enter, Ctrl-J       end the line\n"
    "  Ctrl-C              the break key: end the run\n"
    "  Ctrl-Z              stop the run; fg brings it back\n"
    "  Ctrl-\\              the quit request: end the run\n"
    "\n"
    "An answer is a whole number from -32768 to 32767, in decimal (-12, +5) or in\n"
    "hexadecimal after a dollar sign ($FF), on a line of its own.\n"
    "\n"
    "Options:\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "  --                  the end of the options: kestrum -- runs the dialogue\n"
    "\n"
    "Exit status:\n"
    "  0    the normal end\n"
    "  2    an argument the program does not take\n"
    "  106  an answer that is not a whole number from -32768 to 32767\n"
    "  200  the sine sum is exactly zero, so the direction ratio has no value\n"
    "  255  the break key, an interrupt request, or the end of the input\n"
    "\n"
    "The manual: man kestrum\n";

constexpr std::string_view kVersionLine = "kestrum " KESTRUM_VERSION "\n";

constexpr std::string_view kUnknownOpening = "kestrum: unknown argument '";
constexpr std::string_view kExtraOpening = "kestrum: unexpected argument '";
constexpr std::string_view kUsageErrorClosing = "' (try 'kestrum --help')\n";

// The end of the options (the POSIX utility convention); no operand may follow, since the
// program takes none.
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kHelpNames[] = {"--help", "-h"};
constexpr std::string_view kVersionNames[] = {"--version", "-V"};

// Shown in place of a control character of an argument, so that no terminal sequence reaches
// the terminal through the error line.
constexpr char kControlStandIn = '?';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Only a whole match counts, so "--hel" and "--help=x" are both unknown arguments.
bool is_one_of(std::string_view argument, const auto& names) {
  for (const std::string_view name : names) {
    if (argument == name) return true;
  }
  return false;
}

// Gathers the error line so that it usually reaches standard error in one write.
class UsageLine {
 public:
  void put(std::string_view text) {
    for (const char c : text)
      put(c);
  }
  void put_shown(std::string_view argument) {
    for (const char c : argument) {
      // Where char is signed, a byte from 0x80 up would be negative and compare below 0x20. As
      // unsigned, 0xC3 of a UTF-8 character passes unchanged, while Esc, 0x1B, becomes '?'.
      const auto code = static_cast<unsigned char>(c);
      put(code < kFirstPrintable || code == kDelete ? kControlStandIn : c);
    }
  }
  // The usage error's status stands whether or not its line gets out.
  void send() {
    runtime::write_standard_error(std::string_view(bytes_.data(), used_));
    used_ = 0;
  }

 private:
  // A full buffer is sent before the next character is stored, so a long argument is split over
  // several writes and never cut. The unknown-argument opening and the closing take 27 + 25 bytes,
  // so an argument of up to 204 bytes still goes out in one write.
  void put(char c) {
    if (used_ == bytes_.size()) send();
    bytes_[used_++] = c;
  }

  std::array<char, 256> bytes_{};
  std::size_t used_ = 0;
};

std::uint8_t usage_error(std::string_view opening, std::string_view argument) {
  UsageLine line;
  line.put(opening);
  line.put_shown(argument);
  line.put(kUsageErrorClosing);
  // Nothing is flushed on destruction; without this call the buffered rest of the line would be
  // lost.
  line.send();
  return kExitUsage;
}

}  // namespace

std::optional<std::uint8_t> answer_command_line(int argc, const char* const* argv) {
  if (argc <= 1) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == kEndOfOptions) {
    if (argc > 2) return usage_error(kExtraOpening, argv[2]);
    return std::nullopt;
  }
  const bool help = is_one_of(first, kHelpNames);
  if (!help && !is_one_of(first, kVersionNames)) return usage_error(kUnknownOpening, first);
  // --help and --version stand alone, but for the end of the options after them.
  const int last = argc > 2 && argv[2] == kEndOfOptions ? 3 : 2;
  if (argc > last) return usage_error(kExtraOpening, argv[last]);
  // As for the dialogue: a failed write is said on standard error and ends with 255.
  return runtime::answer_on_standard_output(help ? kUsage : kVersionLine)
             ? runtime::kExitNormal
             : runtime::kExitOutputFailed;
}

}  // namespace kestrum::app

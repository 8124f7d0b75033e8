/*
 * Breaks are placed by byte count: typing adds to a running total, a break records that total, and
 * a read compares the record with how much the script has handed out.
 */
#include "mirrored_terminal.h"

#include <unistd.h>

#include <csignal>

namespace kestrum::testing {
namespace {

void mirror(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void MirroredTerminal::type(std::string_view bytes) {
  script_.type(bytes);
  typed_ += bytes.size();
}

void MirroredTerminal::press_break() {
  breaks_.push_back(typed_);
}

platform::WriteResult MirroredTerminal::write(std::string_view bytes) {
  mirror(bytes);
  return script_.write(bytes);
}

console::ReadResult MirroredTerminal::read(int timeout_ms) {
  const std::size_t read_so_far = typed_ - script_.unread();
  // With "ab", a break, then "c" typed, the break is recorded at 2; after two reads 3 - 1 = 2, so
  // it comes before the c.
  if (!breaks_.empty() && breaks_.front() <= read_so_far) {
    breaks_.erase(breaks_.begin());
    std::raise(SIGINT);
    return console::ReadResult::of(console::ReadResult::Kind::kInterrupted);
  }
  return script_.read(timeout_ms);
}

void MirroredTerminal::discard_input() {
  script_.discard_input();
  breaks_.clear();
  mirror(kDiscardMark);
}

}  // namespace kestrum::testing

#include "stream_terminal.h"

#include "console/core/key_decoder.h"
#include "runtime/standard_streams.h"

namespace kestrum::console {
namespace {

constexpr std::string_view kEarlyEndLine =
    "kestrum: standard input ended before the dialogue was complete\n";

}  // namespace

void StreamTerminal::open() {
  input_.open(platform::Stream::kStandardInput);
  filter_.discard();
}

unsigned char StreamTerminal::erase_key() const {
  return kDefaultEraseKey;
}

ReadResult StreamTerminal::read(int) {
  for (;;) {
    // What the filter has ready goes out before the stream is read again; the end and
    // interruptions pass through it too, in order with the bytes.
    if (const std::optional<ReadResult> result = filter_.next()) return *result;
    filter_.feed(input_.read(kWaitWithoutLimit));
  }
}

void StreamTerminal::discard_input() {
  // Input read ahead can sit in both places, so both are emptied.
  input_.discard();
  filter_.discard();
}

void StreamTerminal::report_early_end() {
  // A read that failed is named as the failure it is, never as an end of the answers.
  if (input_.failure() != 0) {
    runtime::name_read_failure(platform::Stream::kStandardInput, input_.failure());
    return;
  }
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardError, kEarlyEndLine);
}

}  // namespace kestrum::console

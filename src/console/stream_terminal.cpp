#include "stream_terminal.h"

#include "console/core/key_decoder.h"

namespace kestrum::console {

void StreamTerminal::open() {
  input_.open(platform::Stream::kStandardInput);
  filter_.discard();
}

unsigned char StreamTerminal::erase_key() const {
  return kDefaultEraseKey;
}

platform::WriteResult StreamTerminal::write(std::string_view bytes) {
  const platform::WriteResult result =
      platform::write_fully(platform::Stream::kStandardOutput, bytes);
  if (result.outcome == platform::WriteOutcome::kFailed)
    platform::name_output_failure(result.error);
  return result;
}

ReadResult StreamTerminal::read(int) {
  for (;;) {
    if (const std::optional<ReadResult> result = filter_.next()) return *result;
    filter_.feed(input_.read(kWaitWithoutLimit));
  }
}

void StreamTerminal::discard_input() {
  input_.discard();
  filter_.discard();
}

}  // namespace kestrum::console

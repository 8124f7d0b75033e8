#include "stream_terminal.h"

#include "console/core/key_decoder.h"
#include "runtime/system.h"

namespace kestrum::console {

void StreamTerminal::open() {
  input_.open(kInputFd);
  filter_.discard();
}

unsigned char StreamTerminal::erase_key() const {
  return kDefaultEraseKey;
}

runtime::WriteResult StreamTerminal::write(std::string_view bytes) {
  const runtime::WriteResult result = runtime::write_fully(kOutputFd, bytes);
  if (result.outcome == runtime::WriteOutcome::kFailed) runtime::name_output_failure(result.error);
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

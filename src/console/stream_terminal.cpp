#include "stream_terminal.h"

#include <string.h>

#include <cstddef>

#include "console/core/key_decoder.h"
#include "runtime/system.h"

namespace kestrum::console {
namespace {

constexpr int kErrorFd = 2;
constexpr std::string_view kFailureLead = "kestrum: cannot write to standard output: ";
constexpr std::string_view kUnknownError = "unknown error";
constexpr std::size_t kFailureLineCapacity = 128;

// "kestrum: cannot write to standard output: No space left on device", in one write.
void name_failure(int error) {
  const char* description = strerrordesc_np(error);
  const std::string_view reason = description != nullptr ? description : kUnknownError;
  char line[kFailureLineCapacity];
  std::size_t length = 0;
  for (const std::string_view piece : {kFailureLead, reason, std::string_view("\n")}) {
    for (const char c : piece) {
      if (length < sizeof line) line[length++] = c;
    }
  }
  line[length - 1] = '\n';  // kept even when the reason is cut short
  [[maybe_unused]] const runtime::WriteResult ignored =
      runtime::write_fully(kErrorFd, std::string_view(line, length));
}

}  // namespace

void StreamTerminal::open() {
  input_.open(kInputFd);
  filter_.discard();
}

unsigned char StreamTerminal::erase_key() const {
  return kDefaultEraseKey;
}

runtime::WriteResult StreamTerminal::write(std::string_view bytes) {
  const runtime::WriteResult result = runtime::write_fully(kOutputFd, bytes);
  if (result.outcome == runtime::WriteOutcome::kFailed) name_failure(result.error);
  return result;
}

ReadResult StreamTerminal::read(int) {
  for (;;) {
    if (const std::optional<ReadResult> result = filter_.next()) return *result;
    filter_.feed(input_.read(KeyDecoder::kNoLimit));
  }
}

void StreamTerminal::discard_input() {
  input_.discard();
  filter_.discard();
}

}  // namespace kestrum::console

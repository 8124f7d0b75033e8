// Bytes to and from the page: the keys typed on the page, and what the program writes to it
// and to its standard streams. The page takes every write at once and in whole.
#include "platform/streams.h"

#include "page.h"
#include "platform/signals.h"
#include "state.h"

namespace kestrum::platform {
namespace {

constexpr WriteResult kWrittenAtOnce{WriteOutcome::kWritten, 0, 1};

page::Channel channel_of(Stream stream) {
  switch (stream) {
    case Stream::kStandardOutput:
      return page::Channel::kStandardOutput;
    case Stream::kStandardError:
      return page::Channel::kStandardError;
    default:
      return page::Channel::kScreen;
  }
}

SignalSet signals_of(int events) {
  SignalSet signals = 0;
  if ((events & page::kBreakEvent) != 0) signals |= bit(Signal::kInterruptKey);
  if ((events & page::kResizeEvent) != 0) signals |= bit(Signal::kWindowSize);
  return signals;
}

}  // namespace

WriteResult write_fully(Stream stream, std::string_view bytes) {
  kestrum_page_write(static_cast<int>(channel_of(stream)), bytes.data(), bytes.size());
  return kWrittenAtOnce;
}

Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms) {
  // The page's only input is its terminal's: standard input has ended before it began.
  if (stream != Stream::kTerminal) return {ReadOutcome::kEnd, 0};
  // The page keeps its events until a read takes them: one that came before the wait ends it
  // at once, and each ends one wait.
  for (;;) {
    const int got = kestrum_page_read(into.data(), static_cast<int>(into.size()), timeout_ms);
    if (got > 0) return {ReadOutcome::kBytes, static_cast<std::size_t>(got)};
    if (got == 0) return {ReadOutcome::kTimeout, 0};
    // An event the program did not catch ends no wait.
    if (detail::deliver(signals_of(kestrum_page_events()))) return {ReadOutcome::kWoken, 0};
  }
}

// The page takes every write whole and its reads never fail (its standard input has ended
// before it began), so no error comes here to be named.
std::string_view describe_error(int) {
  return "Input/output error";
}

}  // namespace kestrum::platform

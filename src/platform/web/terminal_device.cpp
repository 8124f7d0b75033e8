// The page's screen as the program's terminal: always raw, its size the page's, its erase key
// the one the page's Backspace sends.
#include "platform/terminal_device.h"

#include "page.h"

namespace kestrum::platform {
namespace {
constexpr unsigned char kPageEraseKey = 127;
constexpr int kRowShift = 8;
constexpr int kColumnMask = 0xFF;
}  // namespace

// The page answers the cursor query from the rows it drew, as a terminal does; the page's break
// key comes as the interrupt key's signal, never as a key; nothing stops the run.
TerminalCapabilities terminal_capabilities() {
  TerminalCapabilities capabilities{};
  capabilities.present = true;
  capabilities.key_signals = bit(Signal::kInterruptKey);
  capabilities.answers_cursor_query = true;
  capabilities.erase_key = kPageEraseKey;
  return capabilities;
}

// The page shows its standard output on its screen too.
bool standard_output_is_terminal() {
  return true;
}

// The page has a terminal of the console's.
bool interrupt_key_echoed_on_output() {
  return false;
}

TerminalSize terminal_size() {
  const int size = kestrum_page_size();
  return {static_cast<std::uint16_t>(size >> kRowShift),
          static_cast<std::uint16_t>(size & kColumnMask)};
}

// The page hands over every key as it is typed, without echo, and the page's break key
// always comes as the interrupt key's signal. Nothing is typed under other settings, and the
// page never stops the run.
TypedAhead enter_raw_mode(std::optional<unsigned char>, bool) {
  return {0, 0};
}

TypedAhead resume_raw_mode() {
  return {0, 0};
}

void discard_typed_input() {
  kestrum_page_discard();
}

}  // namespace kestrum::platform

// The console as the program's terminal on Windows. Where standard input is a console, its
// input and screen buffer (CONIN$ and CONOUT$) are the terminal, whatever standard output is;
// their modes are recorded at start and put back on every end. The run's modes: keys one at a
// time, without echo or line editing, Ctrl-C to the control handler (or as a key where the
// break key is not a signal), resizes as events; output processed (carriage return, line feed,
// backspace) without the wrap at the last column, which the console's own line end makes.
// There is no job control: the console belongs to the run from its start to its end.
#include "platform/terminal_device.h"

#include <atomic>

#include "console.h"

namespace kestrum::platform {
namespace {

struct Console {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE wake = nullptr;
  DWORD found_input_mode = 0;
  DWORD found_output_mode = 0;
  std::atomic<bool> run_modes_applied{false};
  bool output_is_terminal = false;
};
Console g_console;

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

HANDLE open_buffer(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The key the console's Backspace types.
constexpr unsigned char kBackspaceKey = 8;

}  // namespace

namespace detail {

HANDLE console_input() {
  return g_console.input;
}

HANDLE console_output() {
  return g_console.output;
}

void make_wake_event() {
  if (g_console.wake == nullptr) g_console.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

HANDLE wake_event() {
  return g_console.wake;
}

void wake() {
  if (g_console.wake != nullptr) SetEvent(g_console.wake);
}

void open_console() {
  g_console.output_is_terminal = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  if (!is_console(GetStdHandle(STD_INPUT_HANDLE))) return;
  const HANDLE input = open_buffer(L"CONIN$");
  const HANDLE output = open_buffer(L"CONOUT$");
  if (!is_console(input) || !is_console(output)) return;
  GetConsoleMode(input, &g_console.found_input_mode);
  GetConsoleMode(output, &g_console.found_output_mode);
  g_console.input = input;
  g_console.output = output;
}

void restore_console_modes() {
  if (!g_console.run_modes_applied.exchange(false)) return;
  SetConsoleMode(g_console.input, g_console.found_input_mode);
  SetConsoleMode(g_console.output, g_console.found_output_mode);
}

}  // namespace detail

// Ctrl-C and Ctrl-Break come to the control handler as the interrupt key's signal; there is no
// suspend or quit key and no job control. The platform answers the cursor query itself, from
// the buffer's cursor.
TerminalCapabilities terminal_capabilities() {
  if (g_console.input == INVALID_HANDLE_VALUE) return {};
  TerminalCapabilities capabilities{};
  capabilities.present = true;
  capabilities.key_signals = bit(Signal::kInterruptKey);
  capabilities.answers_cursor_query = true;
  capabilities.erase_key = kBackspaceKey;
  return capabilities;
}

bool standard_output_is_terminal() {
  return g_console.output_is_terminal;
}

// A console shows nothing of a Ctrl-C for a program that does not read it: the console shows the
// break key itself.
bool interrupt_key_echoed_on_output() {
  return false;
}

TerminalSize terminal_size() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(g_console.output, &info) == 0) return {0, 0};
  return {static_cast<std::uint16_t>(info.srWindow.Bottom - info.srWindow.Top + 1),
          static_cast<std::uint16_t>(info.srWindow.Right - info.srWindow.Left + 1)};
}

TypedAhead enter_raw_mode(std::optional<unsigned char> interrupt_key, bool) {
  DWORD input_mode = ENABLE_WINDOW_INPUT;
  if (interrupt_key) input_mode |= ENABLE_PROCESSED_INPUT;
  g_console.run_modes_applied.store(true);
  SetConsoleMode(g_console.input, input_mode);
  SetConsoleMode(g_console.output, ENABLE_PROCESSED_OUTPUT);
  // Keys typed before the start wait as events, the same under any mode.
  return {0, 0};
}

// The console never stops the run.
TypedAhead resume_raw_mode() {
  return {0, 0};
}

void discard_typed_input() {
  FlushConsoleInputBuffer(g_console.input);
}

}  // namespace kestrum::platform

// Bytes to and from the console and the standard streams on Windows.
//
// The console is not a byte stream here: its keys come as input events, and text goes to its
// screen buffer. The console's bytes are turned into calls: text (UTF-8) is written as UTF-16
// with WriteConsoleW, carriage return, line feed and backspace as the console processes them,
// and its sequences become buffer calls: the clear fills the buffer with blanks, home sets
// the cursor, and the cursor query reads the cursor's place and answers it among the keys, as a
// terminal would; the erase back across a wrap (up a row, right by a count, erase to the row's
// end) moves the cursor and blanks the cells. Sequences written to the console would be counted as
// text by some consoles. Key events become the bytes a terminal sends: characters as UTF-8, Esc,
// Enter and Backspace as their codes, Alt with a key as Esc and the key; cursor and function keys
// give nothing.
//
// A standard stream that is not the console (a file, a pipe) is read and written as it is,
// byte for byte, so that a script gets the same bytes as on Linux.
#include "platform/streams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

#include "console.h"
#include "platform/process.h"

namespace kestrum::platform {
namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kCsiIntroducer = '[';
constexpr int kClearParameter = 2;        // ESC [ 2 J
constexpr int kCursorQueryParameter = 6;  // ESC [ 6 n
// A pipe says nothing when bytes arrive: it is looked at this often while the wait goes on.
constexpr DWORD kPipePollMs = 10;
// The longest answer to the cursor query: ESC [ 255 ; 255 R.
constexpr std::size_t kReportCapacity = 16;
// UTF-16 units written to the console in one call.
constexpr std::size_t kTextCapacity = 256;
// A key's bytes: Esc for Alt, then its character as UTF-8 in at most three bytes (no
// surrogates are passed on).
constexpr std::size_t kKeyBytesMax = 4;

// The console's sequences, read across the bytes of one flush and the next.
enum class Sequence : std::uint8_t { kNone, kAfterEscape, kParameters };

struct Output {
  Sequence sequence = Sequence::kNone;
  int parameter = 0;
  std::array<wchar_t, kTextCapacity> text{};
  std::size_t text_length = 0;
  // A UTF-8 character begun: its code so far and the bytes still to come.
  char32_t partial = 0;
  int continuation = 0;
  int calls = 0;
  DWORD error = 0;
};
Output g_output;

// The answer to the cursor query, waiting to be read as keys.
struct Report {
  std::array<unsigned char, kReportCapacity> bytes{};
  std::size_t length = 0;
  std::size_t taken = 0;
};
Report g_report;

// The thread whose read or write may wait (a pipe), for request_end to cancel: a handle of its
// own (GetCurrentThread names whichever thread uses it), made at its first such call.
HANDLE g_caller = nullptr;
std::atomic<bool> g_blocking{false};

void start_blocking_call() {
  if (g_caller == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_caller, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  }
  g_blocking.store(true);
}

HANDLE handle_of(Stream stream) {
  switch (stream) {
    case Stream::kTerminal:
      return detail::console_output();
    case Stream::kStandardInput:
      return GetStdHandle(STD_INPUT_HANDLE);
    case Stream::kStandardOutput:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case Stream::kStandardError:
      return GetStdHandle(STD_ERROR_HANDLE);
  }
  return INVALID_HANDLE_VALUE;
}

// The system's code of a call that failed, never 0, so that the failure is named: one that
// leaves none is an I/O error.
DWORD last_error() {
  const DWORD error = GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

bool flush_text(HANDLE out) {
  Output& o = g_output;
  if (o.text_length == 0) return true;
  DWORD written = 0;
  ++o.calls;
  const BOOL ok =
      WriteConsoleW(out, o.text.data(), static_cast<DWORD>(o.text_length), &written, nullptr);
  o.text_length = 0;
  if (ok == 0) o.error = last_error();
  return ok != 0;
}

bool put_unit(HANDLE out, wchar_t unit) {
  if (g_output.text_length == kTextCapacity && !flush_text(out)) return false;
  g_output.text[g_output.text_length++] = unit;
  return true;
}

bool put_character(HANDLE out, char32_t c) {
  if (c >= 0x10000) {
    const char32_t v = c - 0x10000;
    return put_unit(out, static_cast<wchar_t>(0xD800 + (v >> 10))) &&
           put_unit(out, static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
  }
  return put_unit(out, static_cast<wchar_t>(c));
}

std::size_t put_number(unsigned char* into, unsigned value) {
  char digits[4];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < sizeof digits);
  for (std::size_t i = 0; i < n; ++i)
    into[i] = static_cast<unsigned char>(digits[n - 1 - i]);
  return n;
}

// The cursor's place in the window, 1-based, as a terminal reports it: ESC [ row ; column R.
void answer_cursor_query(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) == 0) return;
  const auto row = static_cast<unsigned>(info.dwCursorPosition.Y - info.srWindow.Top + 1);
  const auto column = static_cast<unsigned>(info.dwCursorPosition.X - info.srWindow.Left + 1);
  Report& r = g_report;
  r.length = r.taken = 0;
  r.bytes[r.length++] = kEscape;
  r.bytes[r.length++] = kCsiIntroducer;
  r.length += put_number(&r.bytes[r.length], row);
  r.bytes[r.length++] = ';';
  r.length += put_number(&r.bytes[r.length], column);
  r.bytes[r.length++] = 'R';
}

// Blanks the whole buffer in the current colours, the window at its top, the cursor home.
void clear(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) == 0) return;
  const COORD origin{0, 0};
  const auto cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L' ', cells, origin, &done);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, origin, &done);
  const SMALL_RECT top{0, 0, static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left),
                       static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top)};
  SetConsoleWindowInfo(out, TRUE, &top);
  SetConsoleCursorPosition(out, origin);
  g_output.calls += 4;
}

// The cursor up or right by `count` (0 meaning 1, as for a terminal), kept within the window.
void move_cursor(HANDLE out, int up, int right) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) == 0) return;
  const int row = std::max<int>(info.dwCursorPosition.Y - up, info.srWindow.Top);
  const int column = std::min<int>(info.dwCursorPosition.X + right, info.srWindow.Right);
  SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
  ++g_output.calls;
}

// Blanks from the cursor to the end of its row in the current colours; the cursor stays.
void erase_to_row_end(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) == 0) return;
  const auto cells = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L' ', cells, info.dwCursorPosition, &done);
  FillConsoleOutputAttribute(out, info.wAttributes, cells, info.dwCursorPosition, &done);
  g_output.calls += 2;
}

void home(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info) == 0) return;
  SetConsoleCursorPosition(out, COORD{info.srWindow.Left, info.srWindow.Top});
  ++g_output.calls;
}

// The final byte of a sequence: what it asks for, as calls; any other sequence is dropped.
void act_on_sequence(HANDLE out, unsigned char final_byte) {
  const int parameter = g_output.parameter;
  if (final_byte == 'J' && parameter == kClearParameter) clear(out);
  if (final_byte == 'H' && parameter == 0) home(out);
  if (final_byte == 'n' && parameter == kCursorQueryParameter) answer_cursor_query(out);
  const int count = parameter == 0 ? 1 : parameter;
  if (final_byte == 'A') move_cursor(out, count, 0);
  if (final_byte == 'C') move_cursor(out, 0, count);
  if (final_byte == 'K' && parameter == 0) erase_to_row_end(out);
}

WriteResult write_console(std::string_view bytes) {
  const HANDLE out = detail::console_output();
  Output& o = g_output;
  o.calls = 0;
  o.error = 0;
  bool ok = true;
  for (const char c : bytes) {
    if (!ok) break;
    const auto b = static_cast<unsigned char>(c);
    if (o.sequence == Sequence::kAfterEscape) {
      o.sequence = b == kCsiIntroducer ? Sequence::kParameters : Sequence::kNone;
      o.parameter = 0;
      continue;
    }
    if (o.sequence == Sequence::kParameters) {
      if (b >= '0' && b <= '9') {
        if (o.parameter < 1000) o.parameter = o.parameter * 10 + (b - '0');
      } else if (b >= 0x40 && b <= 0x7e) {
        ok = flush_text(out);
        act_on_sequence(out, b);
        o.sequence = Sequence::kNone;
      }
      continue;
    }
    if (o.continuation > 0 && (b & 0xC0) == 0x80) {
      o.partial = (o.partial << 6) | (b & 0x3F);
      if (--o.continuation == 0) ok = put_character(out, o.partial);
      continue;
    }
    o.continuation = 0;
    if (b == kEscape) {
      ok = flush_text(out);
      o.sequence = Sequence::kAfterEscape;
    } else if (b < 0x80) {
      ok = put_unit(out, static_cast<wchar_t>(b));
    } else if ((b & 0xE0) == 0xC0) {
      o.partial = b & 0x1F;
      o.continuation = 1;
    } else if ((b & 0xF0) == 0xE0) {
      o.partial = b & 0x0F;
      o.continuation = 2;
    } else if ((b & 0xF8) == 0xF0) {
      o.partial = b & 0x07;
      o.continuation = 3;
    }
  }
  if (ok) ok = flush_text(out);
  if (!ok) return {WriteOutcome::kFailed, static_cast<int>(o.error), o.calls};
  return {WriteOutcome::kWritten, 0, o.calls};
}

// A file, a pipe or a console that standard output is: WriteFile until all is taken. A write
// that waits on a full pipe is cancelled when the run is to end.
WriteResult write_handle(HANDLE h, std::string_view bytes) {
  int calls = 0;
  while (!bytes.empty()) {
    if (end_requested() && calls > 0) return {WriteOutcome::kAbandoned, 0, calls};
    DWORD written = 0;
    ++calls;
    start_blocking_call();
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    g_blocking.store(false);
    if (ok == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_OPERATION_ABORTED) return {WriteOutcome::kAbandoned, 0, calls};
      return {WriteOutcome::kFailed, static_cast<int>(error), calls};
    }
    bytes.remove_prefix(written);
  }
  return {WriteOutcome::kWritten, 0, calls};
}

bool woken() {
  return end_requested() || WaitForSingleObject(detail::wake_event(), 0) == WAIT_OBJECT_0;
}

// Milliseconds left of a wait begun at `start`; INFINITE for none.
DWORD remaining(ULONGLONG start, int timeout_ms) {
  if (timeout_ms < 0) return INFINITE;
  const ULONGLONG spent = GetTickCount64() - start;
  const auto limit = static_cast<ULONGLONG>(timeout_ms);
  return spent >= limit ? 0 : static_cast<DWORD>(limit - spent);
}

std::size_t put_utf8(char32_t c, unsigned char* into) {
  if (c < 0x80) {
    into[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    into[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    into[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  into[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
  into[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  into[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 3;
}

// The bytes of one key event: nothing for a release, a key without a character or half a
// surrogate pair; Alt with a key as Esc and the key, as a terminal sends it (AltGr, which is Ctrl
// with the right Alt, types characters). A character typed as Alt and its code on the keypad
// comes with the release of Alt.
std::size_t bytes_of(const KEY_EVENT_RECORD& key, unsigned char* into) {
  const auto c = static_cast<char32_t>(key.uChar.UnicodeChar);
  const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
  if (key.bKeyDown == 0) {
    if (key.wVirtualKeyCode != VK_MENU || c == 0 || surrogate) return 0;
    return put_utf8(c, into);
  }
  // Some consoles give Esc no character.
  const bool escape = key.wVirtualKeyCode == VK_ESCAPE;
  if (!escape && (c == 0 || surrogate)) return 0;
  const DWORD state = key.dwControlKeyState;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool alt_gr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  std::size_t count = 0;
  if (alt && !alt_gr) into[count++] = kEscape;
  if (escape) {
    into[count++] = kEscape;
    return count;
  }
  return count + put_utf8(c, into + count);
}

// The keys of the console's waiting events, as many as fit; a resize is noted as the window
// size's signal. Returns the bytes, or the failure of the console's input where it gave none.
Received take_events(std::span<unsigned char> into, bool& signalled) {
  const HANDLE in = detail::console_input();
  std::size_t count = 0;
  DWORD waiting = 0;
  for (;;) {
    if (count + kKeyBytesMax > into.size()) break;
    if (GetNumberOfConsoleInputEvents(in, &waiting) == 0) {
      if (count == 0) return {ReadOutcome::kFailed, 0, static_cast<int>(last_error())};
      break;
    }
    if (waiting == 0) break;
    INPUT_RECORD record;
    DWORD read = 0;
    if (ReadConsoleInputW(in, &record, 1, &read) == 0) {
      if (count == 0) return {ReadOutcome::kFailed, 0, static_cast<int>(last_error())};
      break;
    }
    if (read == 0) break;
    if (record.EventType == KEY_EVENT) {
      unsigned char bytes[kKeyBytesMax];
      const std::size_t n = bytes_of(record.Event.KeyEvent, bytes);
      for (WORD r = 0; r < record.Event.KeyEvent.wRepeatCount && n > 0; ++r) {
        if (count + n > into.size()) break;
        for (std::size_t i = 0; i < n; ++i)
          into[count++] = bytes[i];
      }
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      if (detail::deliver(Signal::kWindowSize, Origin::kSystem)) signalled = true;
    }
  }
  return {ReadOutcome::kBytes, count};
}

Received read_console(std::span<unsigned char> into, int timeout_ms) {
  Report& r = g_report;
  if (r.taken < r.length) {
    std::size_t count = 0;
    while (r.taken < r.length && count < into.size())
      into[count++] = r.bytes[r.taken++];
    return {ReadOutcome::kBytes, count};
  }
  const ULONGLONG start = GetTickCount64();
  const HANDLE waits[2] = {detail::wake_event(), detail::console_input()};
  for (;;) {
    if (woken()) return {ReadOutcome::kWoken, 0};
    bool signalled = false;
    const Received got = take_events(into, signalled);
    if (got.count > 0 || got.outcome == ReadOutcome::kFailed) return got;
    if (signalled) return {ReadOutcome::kWoken, 0};
    const DWORD result = WaitForMultipleObjects(2, waits, FALSE, remaining(start, timeout_ms));
    if (result == WAIT_TIMEOUT) return {ReadOutcome::kTimeout, 0};
    if (result == WAIT_OBJECT_0) return {ReadOutcome::kWoken, 0};
    // A wait the system refuses is a failure of the console's input, as on Linux.
    if (result == WAIT_FAILED) return {ReadOutcome::kFailed, 0, static_cast<int>(last_error())};
    if (result != WAIT_OBJECT_0 + 1) return {ReadOutcome::kEnd, 0};
  }
}

// The end of a file, a pipe whose writer has gone, or a read cancelled for the end of the run;
// any other error is a failure of its own (standard input a folder, say).
bool is_end(DWORD error) {
  return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
         error == ERROR_OPERATION_ABORTED;
}

Received read_file(HANDLE h, std::span<unsigned char> into, DWORD available) {
  DWORD read = 0;
  const auto wanted =
      static_cast<DWORD>(available > 0 && available < into.size() ? available : into.size());
  if (ReadFile(h, into.data(), wanted, &read, nullptr) == 0) {
    const DWORD error = GetLastError();
    if (is_end(error)) return {ReadOutcome::kEnd, 0};
    return {ReadOutcome::kFailed, 0, static_cast<int>(error)};
  }
  if (read == 0) return {ReadOutcome::kEnd, 0};
  return {ReadOutcome::kBytes, read};
}

// A read that may wait, cancelled as a write is when the run is to end.
Received read_blocking(HANDLE h, std::span<unsigned char> into) {
  start_blocking_call();
  const Received got = read_file(h, into, 0);
  g_blocking.store(false);
  return got;
}

// A pipe is looked at until bytes have come, the writer has gone, the time is up or a caught
// signal comes; a file (or a device) is read at once.
Received read_stream(HANDLE h, std::span<unsigned char> into, int timeout_ms) {
  if (woken()) return {ReadOutcome::kWoken, 0};
  if (GetFileType(h) != FILE_TYPE_PIPE) return read_file(h, into, 0);
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DWORD available = 0;
    // A pipe that cannot be looked into (its writer gone, or one of wine's) is read as a file:
    // its bytes first, then its end.
    if (PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) == 0)
      return read_blocking(h, into);
    if (available > 0) return read_file(h, into, available);
    const DWORD left = remaining(start, timeout_ms);
    if (left == 0) return {ReadOutcome::kTimeout, 0};
    const DWORD slice = left < kPipePollMs ? left : kPipePollMs;
    if (WaitForSingleObject(detail::wake_event(), slice) == WAIT_OBJECT_0)
      return {ReadOutcome::kWoken, 0};
  }
}

}  // namespace

WriteResult write_fully(Stream stream, std::string_view bytes) {
  if (stream == Stream::kTerminal) return write_console(bytes);
  return write_handle(handle_of(stream), bytes);
}

Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms) {
  if (stream == Stream::kTerminal) return read_console(into, timeout_ms);
  return read_stream(handle_of(stream), into, timeout_ms);
}

// The system's errors, named as on Linux, so that a script sees the same line.
std::string_view describe_error(int error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    // The pipe's reader gone: Windows says it is being closed, wine that nothing is connected.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return "Broken pipe";
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return "Bad file descriptor";
    case ERROR_INVALID_FUNCTION:
    case ERROR_DIRECTORY:
      return "Is a directory";
    case ERROR_FILE_TOO_LARGE:
      return "File too large";
    case ERROR_INVALID_PARAMETER:
      return "Invalid argument";
    default:
      return "Input/output error";
  }
}

namespace detail {

void cancel_blocking_call() {
  if (g_blocking.load() && g_caller != nullptr) CancelSynchronousIo(g_caller);
}

}  // namespace detail
}  // namespace kestrum::platform

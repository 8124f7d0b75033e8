// The run-time frame: start-up, the pending input/output result, run-time errors, the one
// termination path, and the two standard channels that the rest of the program reads and writes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <source_location>
#include <string_view>

namespace kestrum::runtime {

// Run-time error codes. Below 200: input/output results, found by the input/output check.
// From 200: faults, raised where they happen.
enum class Error : std::uint16_t {
  kInvalidNumber = 106,     // an answer that is not a whole number of the program's type
  kDivisionByZero = 200,    // a real division by an exact zero, or the processor's divide fault
  kOverflow = 205,          // a real result of magnitude 2^127 or more
  kInvalidOperation = 207,  // rounding out of the 32-bit range; the square root of a negative real
};

inline constexpr std::uint8_t kExitNormal = 0;
inline constexpr std::uint8_t kExitBreak = 255;  // the break key, an interrupt request, lost input

// Where a run-time error was raised: two 16-bit groups fixed by the place in the source, so the
// same failure point shows the same pair in every run, build and checkout.
struct Location {
  std::uint16_t unit;    // identity of the source file: a hash of its base name
  std::uint16_t offset;  // the line, times kSlotsPerLine, plus a slot for several points on a line

  static constexpr unsigned kSlotsPerLine = 4;
  friend constexpr bool operator==(Location, Location) = default;
};

// A source file's identity: a hash of its base name, so that it is the same in every checkout
// and build folder.
constexpr std::uint16_t unit_of(std::string_view path) {
  if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a, folded to 16 bits
  for (const char c : path) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

constexpr Location location_of(const std::source_location& where, unsigned slot = 0) {
  return Location{unit_of(where.file_name()),
                  static_cast<std::uint16_t>(where.line() * Location::kSlotsPerLine + slot)};
}

// --- Start-up and termination -------------------------------------------------------------

// Opens closed descriptors 0-2 on /dev/null, records the signal dispositions and the terminal's
// settings, and takes over the divide fault and the interrupt requests. Until the console binds
// itself, the standard channels are the process's descriptors 0 and 1.
void start();

// Both enter the termination path and never return.
[[noreturn]] void raise_error(Error code, Location where);
[[noreturn]] void halt(std::uint8_t status);

// --- Pending input/output result ----------------------------------------------------------

std::uint16_t io_result();
void set_io_result(Error code);  // the first failure is the one kept

// Raises the pending result as a run-time error located at the call.
void io_check(std::source_location where = std::source_location::current());
void io_check_at(Location where);

// --- Standard channels ----------------------------------------------------------------------

inline constexpr int kEndOfInput = -1;
inline constexpr std::string_view kLineEnd = "\r\n";

struct InputChannel {
  int (*peek)();   // the next character (a new line is read when needed), or kEndOfInput
  void (*take)();  // moves past the character that peek gave
  void (*close)();
};

struct OutputChannel {
  void (*write)(std::string_view text);  // appends to the write statement in progress
  void (*end_statement)();               // puts the statement's text on the screen
  void (*close)();                       // shows what is left, at the end of the run
};

// The channel is copied: a binding lasts until the next one.
void bind_input(InputChannel channel);
void bind_output(OutputChannel channel);

// The operations of the program's reads and writes. While an input/output result is pending
// they do nothing: reads give kEndOfInput and take nothing, writes add nothing.
int next_input_char();
void take_input_char();
void finish_line();  // discards the current line through its carriage return and line feed
void write_text(std::string_view text);
void write_line_end();  // carriage return, line feed, then the end of the write statement
void end_write_statement();

// Writes all of `bytes` to a descriptor, resuming after short writes, EINTR and EAGAIN; gives
// up on any other error (a closed or vanished output has nowhere to put them). Returns how many
// write(2) calls it made. Async-signal-safe.
int write_fully(int fd, std::string_view bytes);

// --- Interrupt requests and the terminal ------------------------------------------------------

// SIGTERM, SIGHUP and SIGQUIT only set a flag; the console acts on it where it tests the break
// key, through act_on_interrupt(), which halts with kExitBreak.
bool interrupt_requested();
void act_on_interrupt();

// Installs a handler without SA_RESTART, so that the signal ends a key wait in progress. A
// disposition changed this way must be one that start-up records.
void install_handler(int signal_number, void (*handler)(int));

// A descriptor that becomes readable when a signal of ours arrives, so that a key wait (poll on
// the terminal and this) ends at once. wake() is async-signal-safe.
int wake_fd();
void wake();
void drain_wake();

// The controlling terminal opened at start-up, or -1 when there is none.
int terminal_fd();
// The settings recorded at start-up (valid only when terminal_fd() >= 0).
const termios& recorded_terminal_settings();
// Applies the settings of the run; they are put back after a stop signal, and the recorded
// ones are restored on every end.
void set_terminal_mode(const termios& mode);

}  // namespace kestrum::runtime

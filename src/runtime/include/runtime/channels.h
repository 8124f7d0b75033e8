// The two standard channels that the program reads and writes, and the pending input/output
// result that stands over both: while a result is pending every read and write does nothing,
// so the first failure is the one the input/output check reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/error.h"

namespace kestrum::runtime {

inline constexpr std::string_view kLineEnd = "\r\n";
/// The line end written where the output is not a terminal (a file, a pipe): the line feed
/// alone, which Unix tools take as the end of a line and nothing more.
inline constexpr std::string_view kPlainLineEnd = "\n";

/// True where standard output is not a terminal, so that its lines end with kPlainLineEnd; on a
/// terminal they end with kLineEnd. Async-signal-safe.
bool plain_line_ends();

/// A character of standard input, or nullopt where the input has ended.
using InputChar = std::optional<unsigned char>;

/// Nothing needs closing on the way in: what is left of the input is simply not read.
struct InputChannel {
  InputChar (*peek)();  // the next character (a new line is read when needed)
  void (*take)();       // moves past the character that peek gave
};

/// What closing the output saw, for the termination path to decide the exit status once.
enum class Closing : std::uint8_t {
  kClean,         // nothing: the end stands as it was asked for
  kBreakKey,      // the break key was pending, and its message shown
  kInterrupted,   // an interrupt request was pending
  kOutputFailed,  // what was left could not be delivered
};

struct OutputChannel {
  void (*write)(std::string_view text);  // appends to the write statement in progress
  void (*end_statement)();               // puts the statement's text on the screen
  Closing (*close)();                    // shows what is left, at the end of the run; never halts
};

/// The channel is copied: a binding lasts until the next one.
void bind_input(InputChannel channel);
void bind_output(OutputChannel channel);

/// The run must end with `status` (the break key, an interrupt request, the end of the input, a
/// failed write): a channel that finds so says it, does nothing more and returns, and the run
/// time enters the termination path once the channel has returned, never on top of its frames.
/// The first stop stands.
void stop_run(std::uint8_t status);

/// Back to the state of the first instruction: no result pending, nothing read ahead, and the
/// process's descriptors bound. For tests, which run one read after another in one process.
void reset_channels();

/// The pending input/output result: 0 while nothing has failed.
std::uint16_t io_result();
void set_io_result(Error code);  // the first failure is the one kept

/// Raises the pending result as a run-time error at `where`, the checking failure point.
void io_check(Location where);

/// The program's reads and writes. While a result is pending they do nothing: reads give the
/// end of input and take nothing, writes add nothing.
InputChar next_input_char();
void take_input_char();
void finish_line();  // discards the current line through its carriage return and line feed
void write_text(std::string_view text);
void write_line_end();  // carriage return, line feed, then the end of the write statement
void end_write_statement();

}  // namespace kestrum::runtime

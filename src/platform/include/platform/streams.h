// Bytes to and from the terminal and the process's standard streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrum::platform {

/// The terminal that start() opened, or one of the process's standard streams.
enum class Stream : std::uint8_t { kTerminal, kStandardInput, kStandardOutput, kStandardError };

enum class WriteOutcome : std::uint8_t {
  kWritten,    // every byte taken
  kAbandoned,  // the stream took nothing while an end of the run was asked for
  kFailed,     // a lasting error: no space, an I/O error, a reader that has gone
};

struct [[nodiscard]] WriteResult {
  WriteOutcome outcome;
  // The system's code of a failed write, for the line that names it; 0 where there is nothing to
  // name: the terminal has gone (its hang-up), which ends the run as the end of its keys does.
  int error;
  int calls;  // write calls made
};

/// Writes all of `bytes`, resuming after short writes and interruptions. While the stream takes
/// nothing (a terminal or a reader that has stopped reading) it waits, and gives up on that wait
/// only once an end of the run is asked for. Async-signal-safe.
WriteResult write_fully(Stream stream, std::string_view bytes);

enum class ReadOutcome : std::uint8_t {
  kBytes,    // `count` bytes arrived
  kTimeout,  // nothing within the time given
  kWoken,    // a caught signal ended the wait
  kEnd,      // the input has ended: a hang-up, or the end of a file or pipe
  kFailed,   // the stream cannot be read: a folder, a descriptor not open for reading
};

struct Received {
  ReadOutcome outcome;
  std::size_t count;
  int error = 0;  // the system's code of a failed read, for the line that names it
};

/// The bytes that have arrived, at most `into.size()`, waiting up to timeout_ms for the first
/// (timeout_ms < 0: without limit). A caught signal, even one that came just before, ends the wait.
/// An error that is the terminal's hang-up is its end; any other error, there or on a standard
/// stream, is a failure, and so is a wait that the system refuses. A standard stream that was
/// closed when the program started fails as the closed descriptor it was, for reads and writes
/// alike, though it is kept open on /dev/null meanwhile.
Received read_some(Stream stream, std::span<unsigned char> into, int timeout_ms);

/// The system's words for the code of a failed read or write, as Linux gives them ("No space
/// left on device", "Is a directory"), for the line that names the failure.
std::string_view describe_error(int error);

}  // namespace kestrum::platform

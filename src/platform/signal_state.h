// What the platform's waits and terminal need of the signal dispositions.
#pragma once

namespace kestrum::platform::detail {

/// Unblocks the signals caught since the last call (once their handlers are in place), with one
/// call; for the first wait after them. Async-signal-safe.
void unblock_caught_signals();

/// The continues taken so far. Async-signal-safe.
int continues_seen();
/// Stops the process as the terminal's job control stops a background process, unless a
/// continue has come since `continues` were seen; true when one has come by the return.
bool stop_until_continued(int continues);
/// Readable while a stop signal the run holds is pending; -1 where none is held, or while the
/// stops are deferred.
int stop_fd();
/// Takes a pending stop: the found settings back, then the process stops until continued; a
/// continue is noted. False where none was pending.
bool take_stop();
/// The terminal is lost to the run: noted as a hang-up, and the end asked for.
void lose_terminal();

/// Takes over every signal whose default ends the process and that nothing has caught, to put
/// the terminal's settings back before the process ends by it.
void guard_terminal_against_fatal_signals();

}  // namespace kestrum::platform::detail

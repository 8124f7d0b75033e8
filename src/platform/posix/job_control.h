// Job control: the stop signals held for the waits and taken there, the continues counted, and
// the run's own stop while it is in the background, until a shell brings it back. It sits
// between the signal dispositions, which hand it the stops and continues, and the terminal's
// settings, which it gives back while the process is stopped.
#pragma once

namespace kestrum::platform::detail {

/// Keeps the stop signal `number` blocked at its default action, seen through stop_fd().
void hold_stop_signal(int number);
/// A continue has come: counted and noted. Async-signal-safe.
void take_continue();

/// Readable while a stop signal the run holds is pending; -1 where none is held, or while the
/// stops are deferred.
int stop_fd();
/// While deferred, a held stop is not taken at the waits (platform::defer_stops()).
void defer_stops(bool deferred);
/// Stops are held but no descriptor shows them (none could be opened): the waits look for one.
bool stops_unseen();
/// Where stops_unseen() and they are not deferred: take_stop().
bool take_unseen_stop();
/// Takes a pending stop: the found settings back, then the process stops until continued; a
/// continue is noted. False where none was pending.
bool take_stop();

/// Waits, stopped, until the run is in the terminal's foreground; false where an end is asked for
/// first, or no one can bring the run back (the end is then asked for, as by a hang-up).
bool wait_for_foreground();

}  // namespace kestrum::platform::detail

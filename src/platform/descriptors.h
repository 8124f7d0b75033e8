// Descriptors under the streams: whole writes, waits for input, and the standard descriptors
// kept apart from the platform's own.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/streams.h"

namespace kestrum::platform::detail {

int descriptor_of(Stream stream);

/// write_fully on a descriptor: the write is tried first, and waited for only when it would
/// block. Async-signal-safe.
WriteResult write_descriptor(int fd, std::string_view bytes);

/// How a read goes about its wait: a person's keys are mostly still to come, so the terminal is
/// waited on before it is read; a script's input is mostly there, so it is read at once.
enum class FirstStep : unsigned char { kWait, kRead };
Received read_descriptor(int fd, std::span<unsigned char> into, int timeout_ms, FirstStep first);

/// Opens descriptors 0-2 that are closed on /dev/null (they stay closed where it cannot be).
void fill_standard_descriptors();
/// True for a standard descriptor that fill_standard_descriptors() found closed.
bool closed_at_start(int fd);

/// A descriptor of the platform's moved off 0, 1 and 2, so that nothing reads or writes it as a
/// standard one. -1 stays -1.
int off_standard_descriptors(int fd);

/// Marks a call on `fd` that may block, until end_blocking_call(): an end asked for meanwhile
/// makes the descriptor non-blocking, so that the call returns at once, even where the signal
/// came just before it. The flags are put back by put_back(). (Two calls, not an object: a
/// destructor around a system call would bring in the exception run-time and its heap.)
void begin_blocking_call(int fd);
void end_blocking_call();

/// For request_end(): the descriptor of a call in progress, if any, made non-blocking.
/// Async-signal-safe.
void release_blocking_call();
/// Puts back the flags that release_blocking_call() changed. Async-signal-safe.
void put_back_descriptor_flags();

}  // namespace kestrum::platform::detail

// Reads, writes and waits on descriptors: whole writes, waits for input that a caught signal
// ends, and the terminal used only from its foreground.
#pragma once

#include <span>
#include <string_view>

#include "platform/streams.h"

namespace kestrum::platform::detail {

/// write_fully on a descriptor: the write is tried first, and waited for only when it would
/// block. Async-signal-safe.
WriteResult write_descriptor(int fd, std::string_view bytes);

/// How a read goes about its wait: a person's keys are mostly still to come, so the terminal is
/// waited on before it is read; a script's input is mostly there, so it is read at once.
enum class FirstStep : unsigned char { kWait, kRead };
Received read_descriptor(int fd, std::span<unsigned char> into, int timeout_ms, FirstStep first);

}  // namespace kestrum::platform::detail

// The page's side of the web platform: the imports of the program's WebAssembly module, given
// by page.js to the page's object for the run. The page holds the keys typed and the events
// (the break key, a resize) that the program has not taken yet.
#pragma once

#include <cstddef>

namespace kestrum::platform::page {

/// What the page has pending for the program, as kestrum_page_events() gives it.
inline constexpr int kBreakEvent = 1;
inline constexpr int kResizeEvent = 2;
/// kestrum_page_read()'s result when an event ended the wait.
inline constexpr int kWokenByEvent = -1;

/// Where kestrum_page_write() sends bytes: the page's screen, and besides for the page's end
/// notice, the process's standard output and error.
enum class Channel : int { kScreen = 0, kStandardOutput = 1, kStandardError = 2 };

}  // namespace kestrum::platform::page

extern "C" {
/// The page's screen's size now: rows * 256 + columns.
int kestrum_page_size();
void kestrum_page_write(int channel, const char* bytes, std::size_t length);
/// The pending events, taken: kBreakEvent and kResizeEvent bits.
int kestrum_page_events();
/// Drops the keys typed and not yet read.
void kestrum_page_discard();
/// Up to `capacity` typed bytes, waiting up to timeout_ms for the first (< 0: without limit).
/// The page's own thread goes on meanwhile. kWokenByEvent while an event is pending, before any
/// key; 0 at the timeout.
int kestrum_page_read(unsigned char* into, int capacity, int timeout_ms);
/// Tells the page the run's exit status; nothing of the program runs after it.
[[noreturn]] void kestrum_page_end(int status);
}

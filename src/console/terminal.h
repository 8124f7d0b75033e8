// The platform layer under the console: a byte stream to a terminal (or to the process's own
// channels when there is none) and the few facts about it that the console needs.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrum::console {

// What read_byte() gives besides a byte 0-255.
inline constexpr int kReadTimeout = -1;      // nothing arrived within the time given
inline constexpr int kReadEnd = -2;          // the input has ended: hang-up, or end of file
inline constexpr int kReadInterrupted = -3;  // a signal of ours ended the wait

struct ScreenSize {
  std::uint8_t rows;
  std::uint8_t columns;
};

// What the console assumes where the terminal reports no size or erase key of its own.
inline constexpr ScreenSize kDefaultSize{25, 80};
inline constexpr unsigned char kDefaultEraseKey = 127;

class Terminal {
 public:
  virtual ScreenSize size() const = 0;
  // False in the no-terminal mode: cursor-only and clearing sequences are then not sent.
  virtual bool has_screen() const = 0;
  // The byte that the terminal's erase key sends (127 unless the terminal says otherwise).
  virtual unsigned char erase_key() const = 0;
  // Sends the bytes of one flush, all of them, with one write(2) unless the kernel takes less.
  virtual void write(std::string_view bytes) = 0;
  // The next input byte; timeout_ms < 0 waits without limit.
  virtual int read_byte(int timeout_ms) = 0;
  // Throws away input typed ahead and not yet read.
  virtual void discard_input() = 0;

 protected:
  ~Terminal() = default;
};

}  // namespace kestrum::console

// Line input, one step at a time: the read results of a terminal go through the key decoder,
// each key it completes is applied to the line being edited, and the key's echo comes out as the
// bytes that show it on the screen. It is fed read results and gives bytes and outcomes; it
// neither reads nor writes, so the console drives it around its I/O and the tests and the fuzz
// target drive it directly.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/core/echo.h"
#include "console/core/key_decoder.h"
#include "console/core/line_editor.h"
#include "console/core/read_result.h"
#include "console/core/screen.h"
#include "console/core/terminal_bytes.h"

namespace kestrum::console {

/// What the screen shows where the break key ends the run: ^C and the end of its row.
inline constexpr std::string_view kBreakText = "^C\r\n";
/// Where the terminal has shown the ^C itself, only the end of its row.
inline constexpr std::string_view kBreakRowEnd = kBreakText.substr(2);

class LineInput {
 public:
  struct Step {
    enum class Kind : std::uint8_t {
      kNeedInput,  // every key of what was fed has been taken: the next read is due
      kEcho,       // a key was applied to the line; `bytes` shows it
      kLine,       // Enter completed the line (editor().line()); `bytes` shows its end
      kEnded,      // the input has ended, no key will come any more
    };
    Kind kind;
    std::string_view bytes;  // valid until the next call
  };

  /// A fresh start, with the terminal's erase key.
  void reset(unsigned char erase_key);
  /// Starts editing a new line over the old one.
  void begin_line() { editor_.begin_line(); }
  /// The timeout for the next read at `now_ms` (see KeyDecoder::wait_ms).
  int wait_ms(std::int64_t now_ms) const { return decoder_.wait_ms(now_ms); }
  /// Takes one read result; its outcomes come out of next(). The break key, which the reader
  /// acts on itself (break_text()), and an interrupted wait give none.
  void feed(ReadResult input) { decoder_.feed(input); }
  /// The next outcome of what was fed, a key's echo put through `screen`, whose cursor model it
  /// moves. After kLine the keys fed after Enter wait for the next line.
  Step next(Screen& screen);
  /// The break key: the keys not yet taken are dropped, and the break text put through `screen`
  /// (with `echoed`, where the terminal has shown the ^C, the end of the row only).
  std::string_view break_text(Screen& screen, bool echoed = false);
  /// Forgets a sequence in progress and the keys not yet taken (typed-ahead input is discarded).
  void discard() { decoder_.discard(); }

  /// The line, for the readers to take and for what was typed of it.
  LineEditor& editor() { return editor_; }
  const LineEditor& editor() const { return editor_; }

 private:
  std::string_view shown(Screen& screen, std::string_view codes);

  KeyDecoder decoder_;
  LineEditor editor_;
  Echo echo_;
  TerminalBytes bytes_;
};

}  // namespace kestrum::console

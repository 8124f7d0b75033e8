// Arbitrary terminal bytes through the console's line input step (the key decoder, the line
// editor and the screen), behind the stream framing where there is no screen, as the stream
// terminal frames them. Whatever is typed, the line stays within its 126
// characters and the bytes sent to the terminal hold no control or escape sequence other than
// those the console means: clear screen, cursor home, CR, LF, BS, BEL, and the cursor movements
// and row erase of an erase back across a wrap. The same holds for any
// code that the program itself writes, and for a resize and the row drawn again after a stop.
// The cursor report scanner, run over the same bytes, hands back in order every byte that is not
// part of a report, or of one begun when the bytes end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/core/cursor_report.h"
#include "console/core/line_editor.h"
#include "console/core/line_input.h"
#include "console/core/screen.h"
#include "console/core/stream_filter.h"
#include "console/core/terminal_bytes.h"

namespace {

using namespace kestrum::console;

void require(bool holds) {
  if (!holds) std::abort();
}

constexpr std::string_view kMeantSequences[] = {kTerminalControls.clear};

bool is_continuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// The length of an erase's sequence at the start of `bytes` (ESC [ A, ESC [ n C with n from 1
// to 254, ESC [ K), or 0.
std::size_t erase_sequence(std::string_view bytes) {
  if (bytes.substr(0, 2) != "\x1b[") return 0;
  std::size_t i = 2;
  unsigned count = 0;
  while (i < bytes.size() && i < 5 && bytes[i] >= '0' && bytes[i] <= '9')
    count = count * 10 + static_cast<unsigned>(bytes[i++] - '0');
  if (i == bytes.size()) return 0;
  const char final = bytes[i];
  const bool counted = i > 2;
  if (final == 'C') return counted && count >= 1 && count <= 254 ? i + 1 : 0;
  return !counted && (final == 'A' || final == 'K') ? i + 1 : 0;
}

// Every byte is printable ASCII, one of the meant controls, part of a meant sequence, or part
// of a well-formed UTF-8 character that is no C1 control.
void check_sent(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      bool meant = false;
      for (const std::string_view s : kMeantSequences) {
        if (bytes.substr(i, s.size()) == s) {
          i += s.size();
          meant = true;
          break;
        }
      }
      if (!meant) {
        const std::size_t erase = erase_sequence(bytes.substr(i));
        require(erase > 0);
        i += erase;
      }
      continue;
    }
    if (b < 0x20) {
      require(b == kBell || b == kBackspaceCode || b == kLineFeed || b == kCarriageReturn);
      ++i;
      continue;
    }
    require(b != 0x7F);
    std::size_t length = 1;
    if (b >= 0x80) {
      require(b >= 0xC2 && b <= 0xEF);
      length = b < 0xE0 ? 2 : 3;
      require(i + length <= bytes.size());
      for (std::size_t k = 1; k < length; ++k) {
        require(is_continuation(static_cast<unsigned char>(bytes[i + k])));
      }
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      require(!(b == 0xC2 && second < 0xA0));  // U+0080-U+009F
      require(!(b == 0xE0 && second < 0xA0));  // overlong
    }
    i += length;
  }
}

struct Run {
  StreamFilter filter;
  LineInput line;
  Screen screen;
  ScreenSize size{};
  TerminalBytes out;

  void check_screen(std::string_view bytes) const {
    check_sent(bytes);
    require(screen.column() < size.columns && screen.row() < size.rows);
  }

  void send(std::string_view codes) {
    out.clear();
    screen.put(codes, out);
    check_screen(out.view());
  }

  // The terminal took a new size and said where the cursor went, or did not; then the current
  // row is drawn again, as after a continue.
  void follow(std::uint8_t size_byte, std::uint8_t place) {
    size = ScreenSize{static_cast<std::uint8_t>(1 + (size_byte & 0x07)),
                      static_cast<std::uint8_t>(1 + (size_byte >> 3))};
    const CursorPosition at{static_cast<std::uint8_t>(place % 9), place};
    screen.resize(size, (place & 1) != 0 ? std::optional<CursorPosition>(at) : std::nullopt);
    require(screen.column() < size.columns && screen.row() < size.rows);
    out.clear();
    screen.redraw_row(CursorPosition{static_cast<std::uint8_t>(place >> 4), place}, out);
    check_sent(out.view());
    require(screen.column() < size.columns && screen.row() < size.rows);
  }

  // Feeds one read, through the stream framing when there is no screen, as the stream terminal
  // does; returns false once the input has ended.
  bool feed(ReadResult input, bool has_screen, bool clear_after_lines) {
    if (has_screen) {
      line.feed(input);
      return take_keys(clear_after_lines);
    }
    filter.feed(input);
    while (const std::optional<ReadResult> framed = filter.next()) {
      if (framed->kind == ReadResult::Kind::kBreak) {
        check_screen(line.break_text(screen));
        continue;
      }
      line.feed(*framed);
      if (!take_keys(clear_after_lines)) return false;
    }
    return true;
  }

  // Returns false once the input has ended.
  bool take_keys(bool clear_after_lines) {
    for (;;) {
      const LineInput::Step step = line.next(screen);
      switch (step.kind) {
        case LineInput::Step::Kind::kNeedInput:
          return true;
        case LineInput::Step::Kind::kEnded:
          return false;
        case LineInput::Step::Kind::kEcho:
        case LineInput::Step::Kind::kLine:
          break;
      }
      check_screen(step.bytes);
      LineEditor& editor = line.editor();
      require(editor.typed().size() <= LineEditor::kMaxChars);
      if (step.kind != LineInput::Step::Kind::kLine) continue;
      const std::string_view complete = editor.line();
      require(complete.size() >= 2 && complete.size() <= LineEditor::kMaxChars + 2u);
      require(complete.substr(complete.size() - 2) == "\r\n");
      while (!editor.line_used_up())
        editor.take();
      if (clear_after_lines) {
        out.clear();
        screen.clear(out);
        check_sent(out.view());
      }
      line.begin_line();
    }
  }
};

Run run;

// The bytes come back from the scanner in order, each once and never before it was fed; only
// bytes at or after an Esc (the terminal's, of a report) are kept back; each report completes
// at an R. Half way through the wait ends, and the rest of the bytes come after it.
void check_scanner(const std::uint8_t* bytes, std::size_t length) {
  CursorReportScanner scanner;
  scanner.wait_begins();
  std::size_t next = 0;  // the first byte that may still come back
  std::size_t fed = 0;
  bool esc_seen = false;  // at or before `next`
  const auto came_back = [&](std::string_view handed) {
    for (const char c : handed) {
      while (next < fed && static_cast<unsigned char>(c) != bytes[next]) {
        esc_seen = esc_seen || bytes[next] == kEscCode;
        require(esc_seen);
        ++next;
      }
      require(next < fed);
      esc_seen = esc_seen || bytes[next] == kEscCode;
      ++next;
    }
  };
  for (std::size_t i = 0; i < length; ++i) {
    if (i == length / 2) came_back(scanner.release());
    fed = i + 1;
    const CursorReportScanner::Step step = scanner.feed(bytes[i]);
    came_back(step.handed_back);
    if (step.complete) require(bytes[i] == 'R');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the setting: terminal or not, pauses, erase key, screen size.
  const std::uint8_t mode = data[0];
  const bool has_screen = (mode & 1) != 0;
  const bool pauses = (mode & 2) != 0;  // 0xFF stands for a read that times out
  const unsigned char erase_key = (mode & 4) != 0 ? kBackspaceCode : 127;
  const bool clear_after_lines = (mode & 8) != 0;
  // The same bytes also written by the program: any code 0-255 can reach the screen that way.
  const bool also_written = (mode & 16) != 0;
  // 0xFE and the two bytes after it: the terminal resized, and the row drawn again.
  const bool follows_terminal = (mode & 32) != 0;
  run.size = ScreenSize{static_cast<std::uint8_t>(1 + (data[1] & 0x07)),
                        static_cast<std::uint8_t>(1 + (data[1] >> 3))};

  run.line.reset(erase_key);
  run.screen.reset(run.size, has_screen ? kTerminalControls : ScreenControls{});
  run.filter = StreamFilter{};
  run.line.begin_line();
  if (follows_terminal) check_scanner(data + 2, size - 2);
  for (std::size_t i = 2; i < size; ++i) {
    if (follows_terminal && has_screen && data[i] == 0xFE && i + 2 < size) {
      run.follow(data[i + 1], data[i + 2]);
      i += 2;
      continue;
    }
    if (also_written) run.send(std::string_view(reinterpret_cast<const char*>(data + i), 1));
    const ReadResult input = pauses && data[i] == 0xFF ? ReadResult::of(ReadResult::Kind::kTimeout)
                                                       : ReadResult::of(data[i]);
    if (!run.feed(input, has_screen, clear_after_lines)) return 0;
  }
  run.feed(ReadResult::of(ReadResult::Kind::kEnd), has_screen, clear_after_lines);
  return 0;
}

/*
 * Bytes fed in pass through a small holding buffer to libvterm, whose cell grid is the only record
 * of the screen: rows, cursor and text searches are read back from it on demand. Replies arrive by
 * callback and pile up until taken. The row and column counts kept beside the emulator bound those
 * reads, so resizing changes both together.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrum::testing {
namespace {

// The leading byte carries the top bits and each later byte six more: 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// How many bytes at the end of `bytes` begin a UTF-8 character that has not yet arrived whole.
std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // Three bytes are enough to look at, since an unfinished character of at most four bytes lacks
  // at least one. With E2 82 at the end, 82 is skipped and E2 announces 3 bytes with 2 present, so
  // 2 are held; once AC follows, 3 > 3 fails and nothing is.
  const std::size_t longest = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t tail = 1; tail <= longest; ++tail) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - tail]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > tail ? tail : 0;
  }
  return 0;
}

}  // namespace

struct VtermScreen::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string replies;  // what the emulator answers to the program's queries
  std::string pending;  // bytes fed and not yet given to the emulator

  Emulator(int rows, int columns) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    // The callback keeps this object's address, so an Emulator must not be copied or moved while
    // the terminal lives.
    vterm_output_set_callback(
        vt,
        [](const char* bytes, std::size_t length, void* user) {
          static_cast<Emulator*>(user)->replies.append(bytes, length);
        },
        this);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;
};

VtermScreen::VtermScreen(int rows, int columns)
    : emulator_(std::make_unique<Emulator>(rows, columns)), rows_(rows), columns_(columns) {}

VtermScreen::~VtermScreen() = default;

void VtermScreen::feed(std::string_view bytes) {
  std::string& held = emulator_->pending;
  held.append(bytes);
  const std::size_t complete = held.size() - incomplete_utf8_tail(held);
  vterm_input_write(emulator_->vt, held.data(), complete);
  // What stays is at most three bytes, which the next call's bytes are appended to.
  held.erase(0, complete);
}

std::string VtermScreen::take_replies() {
  std::string replies = std::move(emulator_->replies);
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  emulator_->replies.clear();
  return replies;
}

void VtermScreen::resize(int rows, int columns) {
  vterm_set_size(emulator_->vt, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

std::string VtermScreen::row(int index) const {
  std::string text;
  int blanks = 0;  // held back until a later cell shows they are not trailing
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(emulator_->screen, VTermPos{index, column}, &cell);
    if (cell.chars[0] == 0 || cell.chars[0] == ' ') {
      ++blanks;
      continue;
    }
    if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue;  // right half of a wide one
    text.append(static_cast<std::size_t>(blanks), ' ');
    blanks = 0;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      append_utf8(text, cell.chars[i]);
    }
    // The loop's own increment adds the last step: a cell of width 2 advances by 2 in all.
    if (cell.width > 1) column += cell.width - 1;
  }
  return text;
}

ScreenPosition VtermScreen::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &position);
  return {position.row, position.col};
}

std::string VtermScreen::text() const {
  std::vector<std::string> rows;
  for (int i = 0; i < rows_; ++i)
    rows.push_back(row(i));
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  std::string text;
  for (const std::string& r : rows)
    text += r + "\n";
  return text;
}

bool VtermScreen::contains(std::string_view text) const {
  for (int i = 0; i < rows_; ++i) {
    // Each row is searched alone and trimmed, so text that wraps onto the next row, or ends in
    // trailing blanks, is not found.
    if (row(i).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kestrum::testing

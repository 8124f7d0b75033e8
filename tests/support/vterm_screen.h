// A terminal emulator's screen for the tests (libvterm): fed what a program writes, it keeps the
// rows and the cursor, and collects the replies a terminal sends back, such as the cursor
// position report.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kestrum::testing {

struct ScreenPosition {
  int row;
  int column;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  /// Shows the bytes; a UTF-8 character not yet whole at their end waits for its rest, since
  /// the emulator would show its two parts as two wrong characters.
  void feed(std::string_view bytes);
  /// What the emulator has answered since the last call, to be typed back to the program.
  std::string take_replies();
  /// A new size, as a window that is resized; the emulator keeps what fits.
  void resize(int rows, int columns);

  /// A row as UTF-8, trailing blanks trimmed, and the cursor, both from 0.
  std::string row(int index) const;
  ScreenPosition cursor() const;
  /// All rows, joined by line feeds, trailing empty rows left off: for failure messages.
  std::string text() const;
  bool contains(std::string_view text) const;

 private:
  struct Emulator;
  std::unique_ptr<Emulator> emulator_;
  int rows_;
  int columns_;
};

}  // namespace kestrum::testing

// The plain transcript of a dialogue that runs on the terminal while standard output is not one
// (`kestrum > out.txt`, `kestrum | grep Resultant`): the text that the run without a terminal
// writes for the same answers. It is given the output as written, and each answer as read once
// Enter has completed it, never the keys' echo.
#pragma once

#include <string_view>

#include "console/core/screen.h"
#include "console/core/terminal_bytes.h"
#include "platform/streams.h"

namespace kestrum::console {

class Transcript {
 public:
  /// From now on the codes put here go to standard output.
  void open();

  /// Writes console codes, translated as for a plain stream, with one write. Nothing is
  /// written while inactive or once a write has been lost; a write that fails is named on
  /// standard error.
  platform::WriteOutcome put(std::string_view codes);
  /// True when codes have been written on the current row and no line end after them.
  bool row_open() const { return screen_.column() != 0; }

 private:
  bool active_ = false;
  bool lost_ = false;
  Screen screen_;
  TerminalBytes bytes_;
};

}  // namespace kestrum::console

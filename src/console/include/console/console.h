// The console: the text screen and the line-edited keyboard, on a Linux terminal. Its start binds
// the run-time's standard input and output to itself; from then on the program's reads take
// edited lines from the keyboard and its writes go to the screen.
#pragma once

namespace kestrum::console {

/// Starts on the platform's terminal (the controlling one, or else standard input's), or on the
/// standard streams when there is none.
void start();

/// Blanks the screen and puts the cursor at the top-left corner.
void clear_screen();

}  // namespace kestrum::console

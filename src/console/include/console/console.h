// The console: the text screen and the line-edited keyboard, on a Linux terminal. Its start binds
// the run-time's standard input and output to itself; from then on the program's reads take
// edited lines from the keyboard and its writes go to the screen.
#pragma once

#include "console/terminal.h"

namespace kestrum::console {

// Starts on the run-time's terminal (the controlling one, or else standard input's), or on
// descriptors 0 and 1 when there is none.
void start();
// Starts on a given terminal (the tests' scripted one).
void start(Terminal& terminal);

// Blanks the screen and puts the cursor at the top-left corner.
void clear_screen();

// Sets the break pending flag; async-signal-safe. The SIGINT handler calls it.
void request_break();

}  // namespace kestrum::console

// The console: the text screen and the line-edited keyboard, on the platform's terminal. Its
// start binds the run-time's standard input and output to itself; from then on the program's
// reads take edited lines from the keyboard and its writes go to the screen.
#pragma once

namespace kestrum::console {

/// Starts on the platform's terminal, as its capabilities allow, or on the standard streams when
/// there is none.
void start();

/// Blanks the screen and puts the cursor at the top-left corner. Where the run must stop
/// meanwhile, the run time ends it at the dialogue's next read or write.
void clear_screen();

}  // namespace kestrum::console

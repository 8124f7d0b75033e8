// A plain stream of characters on standard output, with no cursor or clearing sequences: the
// screen of the console with no terminal, and the transcript of a dialogue on the terminal.
#pragma once

#include "console/core/screen.h"
#include "console/terminal.h"

namespace kestrum::console {

/// A plain stream has no width: its model is as wide as a row can be, wider than any row the
/// dialogue writes (a prompt and 126 typed characters), so that the model's column tells
/// whether the last row written is complete.
inline constexpr ScreenSize kPlainStreamSize{kDefaultSize.rows, kMaxDimension};

/// The controls of a plain stream on standard output: a carriage return only on a terminal.
ScreenControls plain_stream_controls();

}  // namespace kestrum::console

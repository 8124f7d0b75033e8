// What the web platform's parts share: the page's events turned into the signals the program
// caught.
#pragma once

#include "platform/signals.h"

namespace kestrum::platform::detail {

/// The signals of the page's events, noted, with the reactions and handlers they were caught
/// with. False when none of them was caught.
bool deliver(SignalSet signals);
}  // namespace kestrum::platform::detail

// The run time's own failure point. Its numbers are fixed for good: a user tells the failure from
// them, so they never change with the code.
#pragma once

#include "runtime/error.h"

namespace kestrum::runtime::error_locations {

/// A processor divide fault (run-time error 200); no division of this program can raise one.
inline constexpr Location kDivideFault{0xEDAD, 0x01C4};

}  // namespace kestrum::runtime::error_locations

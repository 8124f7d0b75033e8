// A fake standard output that keeps everything written to it.
#pragma once

#include <string>

namespace kestrum::testing {

// Binds the fake and empties it.
void capture_output();
const std::string& captured_output();

}  // namespace kestrum::testing

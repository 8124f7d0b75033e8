// Runs a piece of code in a forked child with its standard output captured, for code that ends
// the process (halts, run-time errors).
#pragma once

#include <functional>
#include <string>

namespace kestrum::testing {

struct ChildResult {
  int exit_status = -1;  // the exit status, or -1 when the child did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  std::string output;    // everything it wrote to descriptor 1
};

// The child runs `body` and then exits with status 0 if `body` returns.
ChildResult run_in_child(const std::function<void()>& body);

}  // namespace kestrum::testing

// A program that starts the run time and the console like the real one, writes a prompt, takes
// one line and then dies of an internal fault: abort() by default, an uncaught exception with
// the argument "throw". The terminal's settings must still be put back.
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "runtime/channels.h"
#include "runtime/frame.h"

int main(int argc, char** argv) {
  kestrum::runtime::start();
  kestrum::console::start();
  kestrum::runtime::write_text("Fault after this line: ");
  kestrum::runtime::end_write_statement();
  kestrum::runtime::next_input_char();
  if (argc > 1 && std::string_view(argv[1]) == "throw") {
    throw std::logic_error("internal fault");
  }
  std::abort();
}

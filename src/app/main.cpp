#include "app/command_line.h"
#include "app/dialogue.h"
#include "console/console.h"
#include "runtime/frame.h"

int main(int argc, char** argv) {
  // Before start-up: answering an argument leaves the terminal as it is.
  if (const auto status = kestrum::app::answer_command_line(argc, argv)) return *status;
  kestrum::runtime::start();
  kestrum::console::start();
  kestrum::app::run_dialogue();
}

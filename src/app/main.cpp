#include "app/dialogue.h"
#include "console/console.h"
#include "runtime/frame.h"

int main() {
  kestrum::runtime::start();
  kestrum::console::start();
  kestrum::app::run_dialogue();
}

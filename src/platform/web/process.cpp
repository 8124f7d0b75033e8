// The process on a web page: the page is its terminal and its streams, and the end of the run
// is told to the page, which shows it under the terminal.
#include "platform/process.h"

#include "page.h"

namespace kestrum::platform {
namespace {
bool g_end_requested = false;
}  // namespace

void start() {}

void request_end() {
  g_end_requested = true;
}

bool end_requested() {
  return g_end_requested;
}

// The page keeps no settings of its own for the run.
void put_back() {}

void exit_process(std::uint8_t status) {
  kestrum_page_end(status);
}

}  // namespace kestrum::platform

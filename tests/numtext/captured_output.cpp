/*
 * Text written through the bound channel gathers in one string shared by the whole process, which
 * a test empties before reading.
 */
#include "numtext/captured_output.h"

#include <string>
#include <string_view>

#include "runtime/channels.h"

namespace kestrum::testing {
namespace {

std::string g_written;

const runtime::OutputChannel kCapture{[](std::string_view text) { g_written += text; }, [] {},
                                      [] { return runtime::Closing::kClean; }};

}  // namespace

void capture_output() {
  g_written.clear();
  runtime::bind_output(kCapture);
}

// Refers to the live buffer, so later writes and the next capture_output() change it; copy it to
// keep a result.
const std::string& captured_output() {
  return g_written;
}

}  // namespace kestrum::testing

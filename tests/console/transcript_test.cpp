// The plain transcript: console codes written as a plain stream to a file writes them, and
// whether its last row is left open. Run in a child, whose standard output is a pipe.
#include "transcript.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/subprocess.h"

namespace kestrum::console {
namespace {

TEST(Transcript, WritesCodesAsAPlainStreamAndTellsAnOpenRow) {
  const testing::ChildResult r = testing::run_in_child([] {
    Transcript closed;
    [[maybe_unused]] const auto nothing = closed.put("never written");
    Transcript t;
    t.open();
    std::string rows;
    const auto note = [&] { rows += t.row_open() ? 'o' : '-'; };
    note();
    for (const std::string_view codes : {"Prompt: ",
                                         "\x82"
                                         "12\r\n",
                                         "", "\b"}) {
      [[maybe_unused]] const auto written = t.put(codes);
      note();
    }
    const std::string report = "|" + rows;
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, report.data(), report.size());
  });
  EXPECT_EQ(r.exit_status, 0);
  // Code 130 is é; the line ends with its line feed alone; a backspace on a fresh row sends
  // nothing.
  EXPECT_EQ(r.output,
            "Prompt: \xc3\xa9"
            "12\n|-o---");
}

}  // namespace
}  // namespace kestrum::console

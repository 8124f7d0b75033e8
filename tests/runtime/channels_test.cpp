// The standard channels over a fake line source and a recording sink.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "support/subprocess.h"

namespace kestrum::runtime {
namespace {

std::string g_lines;
std::size_t g_position = 0;
std::string g_written;
int g_statements = 0;

const InputChannel kLines{[]() -> InputChar {
                            if (g_position == g_lines.size()) return std::nullopt;
                            return static_cast<unsigned char>(g_lines[g_position]);
                          },
                          [] { ++g_position; }};
const OutputChannel kSink{[](std::string_view text) { g_written += text; }, [] { ++g_statements; },
                          [] { return Closing::kClean; }};

void bind_fakes(std::string lines) {
  g_lines = std::move(lines);
  g_position = 0;
  g_written.clear();
  g_statements = 0;
  bind_input(kLines);
  bind_output(kSink);
}

TEST(Channels, FinishLineDiscardsThroughTheLineEnd) {
  bind_fakes("12 apples\r\n7\r\n");
  take_input_char();
  take_input_char();
  finish_line();
  EXPECT_EQ(next_input_char(), '7');
  finish_line();
  EXPECT_EQ(next_input_char(), std::nullopt);
  finish_line();  // at the end of the input it stops, it does not wait
}

TEST(Channels, LineEndEndsTheWriteStatement) {
  bind_fakes("");
  write_text("Adding...");
  EXPECT_EQ(g_statements, 0);
  write_line_end();
  EXPECT_EQ(g_written, "Adding...\r\n");
  EXPECT_EQ(g_statements, 1);
}

TEST(Channels, PendingResultMakesReadsAndWritesDoNothing) {
  // The pending result cannot be cleared, so this runs in a child.
  const auto result = testing::run_in_child([] {
    bind_fakes("5\r\n");
    set_io_result(Error::kInvalidNumber);
    write_text("lost");
    write_line_end();
    end_write_statement();
    finish_line();
    take_input_char();
    const bool quiet = g_written.empty() && g_statements == 0 && g_position == 0 &&
                       next_input_char() == std::nullopt && io_result() == 106;
    _exit(quiet ? 0 : 1);
  });
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
}  // namespace kestrum::runtime

// The binary traced through a scripted run with no terminal: its heap use against an empty
// program linked the same way, and the write(2) calls that put its statements on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/dialogue_texts.h"
#include "support/subprocess.h"

namespace {

using kestrum::testing::kClosingLine;
using kestrum::testing::kProgressLine;
using kestrum::testing::kPrompts;
using kestrum::testing::kRemarkLine;
using kestrum::testing::kTitleLine;
using kestrum::testing::PlainRun;
using kestrum::testing::TempFolder;

const std::string kAnswers = "3\n0\n4\n90\n";

// Runs a tracer's argument vector, with no controlling terminal and kAnswers on standard input;
// gives what the tracer wrote to its log, the file `log` of `folder`.
std::string run_traced(const std::vector<std::string>& argv, const TempFolder& folder,
                       std::string_view log) {
  const PlainRun run = kestrum::testing::run_plain(argv, kAnswers);
  EXPECT_TRUE(run.exit.ended) << argv[0];
  EXPECT_EQ(run.exit.status, 0) << argv[0] << ": " << run.errors;
  std::ifstream in(folder.file(log));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string heap_summary(const std::string& program) {
  const TempFolder folder;
  const std::string text = run_traced(
      {"valgrind", "--tool=memcheck", "--log-file=" + folder.file("valgrind.log"), program}, folder,
      "valgrind.log");
  std::smatch match;
  const std::regex usage("total heap usage: ([0-9,]+) allocs");
  EXPECT_TRUE(std::regex_search(text, match, usage)) << text;
  return match.size() > 1 ? match[1].str() : "";
}

TEST(Cost, NoHeapAllocationOnceMainHasStarted) {
  // Whatever the C++ run-time allocates before main, the empty program allocates too.
  EXPECT_EQ(heap_summary(KESTRUM_DYNAMIC), heap_summary(EMPTY_PROGRAM));
}

// The payloads of the write(2) calls to descriptor 1, decoded from strace's hex escapes.
std::vector<std::string> writes_to_stdout() {
  const TempFolder folder;
  const std::string text = run_traced({"strace", "-qq", "-xx", "-s", "4096", "-e", "trace=write",
                                       "-o", folder.file("strace.log"), KESTRUM_BINARY},
                                      folder, "strace.log");
  std::vector<std::string> payloads;
  const std::regex call(R"re(write\(1, "((?:\\x[0-9a-f]{2})*)", \d+\) *= \d+)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator();
       ++it) {
    const std::string hex = (*it)[1].str();
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
      bytes += static_cast<char>(std::stoi(hex.substr(i + 2, 2), nullptr, 16));
    }
    payloads.push_back(bytes);
  }
  return payloads;
}

TEST(Cost, EachWriteStatementIsOneWriteCall) {
  const std::vector<std::string> payloads = writes_to_stdout();
  const auto line = [](std::string_view text) { return std::string(text) + "\n"; };
  const std::string statements[] = {
      line(kTitleLine),         line(kRemarkLine),
      std::string(kPrompts[0]), std::string(kPrompts[1]),
      std::string(kPrompts[2]), std::string(kPrompts[3]),
      line(kProgressLine),      line("Resultant Vector is (5,arctan[ 7.5E-01]). Okay?"),
      line(kClosingLine),
  };
  std::string all;
  for (const auto& p : payloads)
    all += p;
  for (const std::string& statement : statements) {
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), statement), 1)
        << "not written by one call of its own: " << statement;
  }
  // A line taken in from a pipe is echoed with one write, not one a key.
  for (const std::string_view echo : {"3\n", "0\n", "4\n", "90\n"}) {
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), std::string(echo)), 1)
        << "the answer's echo is not one write: " << echo;
  }
  // Nothing else is written but the echo of the typed answers.
  const std::string expected = statements[0] + statements[1] + statements[2] + "3\n" +
                               statements[3] + "0\n" + statements[4] + "4\n" + statements[5] +
                               "90\n" + statements[6] + statements[7] + statements[8];
  EXPECT_EQ(all, expected);
}

}  // namespace

// The names of the system calls the program makes in a scripted run, in order, from `main`'s
// first one on (the C library's start-up before it is the one-line program's too).
std::vector<std::string> calls_of_the_run() {
  const TempFolder folder;
  const std::string text = run_traced(
      {"strace", "-qq", "-o", folder.file("strace.log"), KESTRUM_BINARY}, folder, "strace.log");
  std::vector<std::string> names;
  const std::regex call(R"re(^([a-z_0-9]+)\()re", std::regex::multiline);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator();
       ++it) {
    names.push_back((*it)[1].str());
  }
  return names;
}

// A write that would not block is not waited for, and what ends with the process (signal
// dispositions, the blocked set) is not put back: after the last write only the exit comes.
TEST(Cost, NoWaitBeforeAWriteAndNothingPutBackThatEndsWithTheProcess) {
  const std::vector<std::string> names = calls_of_the_run();
  const auto first_write = std::find(names.begin(), names.end(), "write");
  ASSERT_NE(first_write, names.end());
  EXPECT_EQ(std::count(first_write, names.end(), "poll"), 0);
  const auto last_write = std::find(names.rbegin(), names.rend(), "write");
  EXPECT_EQ(std::vector<std::string>(names.rbegin(), last_write),
            std::vector<std::string>{"exit_group"});
  // The signals the run acts on are taken over with a call each, the others not at all: the
  // break key, the three interrupt requests, the divide fault and the two of a failed write.
  EXPECT_LE(std::count(names.begin(), names.end(), "rt_sigaction"), 7);
}

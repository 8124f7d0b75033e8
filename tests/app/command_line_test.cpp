// The command line: --help, --version and their short forms answer on standard output, any
// other argument is one error line and status 2, and none of them touches the terminal, which
// is the program's controlling terminal and standard input here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/frame.h"
#include "support/pty_session.h"
#include "support/subprocess.h"

namespace {

using kestrum::testing::PtyOptions;
using kestrum::testing::PtySession;

const std::string kProgram = KESTRUM_BINARY;
const std::string kVersionLine = std::string("kestrum ") + KESTRUM_EXPECTED_VERSION + "\n";
constexpr int kUsageStatus = 2;

struct Outcome {
  int status = -1;               // -1: still running at the timeout, or ended by a signal
  std::string output;            // standard output
  std::string errors;            // standard error
  std::string terminal;          // everything the program sent to its terminal
  std::string settings_changed;  // the terminal's settings that differ afterwards
};

// Runs the program with `args` on a pseudo-terminal that is its controlling terminal and its
// standard input; standard output goes to a file.
Outcome run_on_terminal(const std::vector<std::string>& args) {
  PtySession session(kProgram, args, PtyOptions{.stdout_to_file = true});
  const kestrum::testing::ExitResult exit = session.wait_for_exit();
  EXPECT_TRUE(exit.ended) << "still running: it started the dialogue";
  return {exit.status, session.standard_output(), session.standard_error(), session.received(),
          kestrum::testing::settings_difference(session.settings_before(), session.settings_now())};
}

std::string usage_error(const std::string& opening, const std::string& argument) {
  return "kestrum: " + opening + " argument '" + argument + "' (try 'kestrum --help')\n";
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string errors;  // standard error exactly; standard output is empty when this is not
};

const Case kCases[] = {
    {"Help", {"--help"}, 0, ""},
    {"HelpShort", {"-h"}, 0, ""},
    {"Version", {"--version"}, 0, ""},
    {"VersionShort", {"-V"}, 0, ""},
    {"Unknown", {"--frob"}, kUsageStatus, usage_error("unknown", "--frob")},
    {"UnknownShort", {"-x"}, kUsageStatus, usage_error("unknown", "-x")},
    {"NotAbbreviated", {"--vers"}, kUsageStatus, usage_error("unknown", "--vers")},
    {"CaseMatters", {"--HELP"}, kUsageStatus, usage_error("unknown", "--HELP")},
    {"NoValue", {"--help=all"}, kUsageStatus, usage_error("unknown", "--help=all")},
    {"Empty", {""}, kUsageStatus, usage_error("unknown", "")},
    {"LoneDash", {"-"}, kUsageStatus, usage_error("unknown", "-")},
    {"AnAnswer", {"3"}, kUsageStatus, usage_error("unknown", "3")},
    {"UnknownFirst", {"--frob", "--help"}, kUsageStatus, usage_error("unknown", "--frob")},
    {"HelpStandsAlone", {"--help", "--frob"}, kUsageStatus, usage_error("unexpected", "--frob")},
    {"VersionStandsAlone", {"-V", "-h"}, kUsageStatus, usage_error("unexpected", "-h")},
    // "--" ends the options; the program takes no operand after it.
    {"HelpThenTheEndOfOptions", {"--help", "--"}, 0, ""},
    {"VersionThenTheEndOfOptions", {"-V", "--"}, 0, ""},
    {"AnOperandAfterTheEndOfOptions", {"--", "3"}, kUsageStatus, usage_error("unexpected", "3")},
    {"AnOptionAfterTheEndOfOptions",
     {"--", "--help"},
     kUsageStatus,
     usage_error("unexpected", "--help")},
    {"MoreAfterTheEndOfOptions", {"-h", "--", "x"}, kUsageStatus, usage_error("unexpected", "x")},
    // Control characters reach the terminal only as '?': no sequence is sent through the line.
    {"ControlCharacters", {"\x1b[2J\x07\x7f\t"}, kUsageStatus, usage_error("unknown", "?[2J???")},
    {"LongArgument",
     {std::string(1000, 'x')},
     kUsageStatus,
     usage_error("unknown", std::string(1000, 'x'))},
    {"NonAscii", {"--h\xc3\xa9lp"}, kUsageStatus, usage_error("unknown", "--h\xc3\xa9lp")},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class Arguments : public ::testing::TestWithParam<Case> {};

TEST_P(Arguments, AnsweredWithoutTouchingTheTerminal) {
  const Case& c = GetParam();
  const Outcome outcome = run_on_terminal(c.args);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.terminal, "") << "sent to the terminal";
  EXPECT_EQ(outcome.settings_changed, "") << "the terminal's settings changed";
  EXPECT_EQ(outcome.errors, c.errors);
  if (!c.errors.empty()) {
    EXPECT_EQ(outcome.output, "");
  } else if (c.args[0] == "--version" || c.args[0] == "-V") {
    EXPECT_EQ(outcome.output, kVersionLine);
  } else {
    EXPECT_EQ(outcome.output.substr(0, 15), "Usage: kestrum ") << outcome.output;
    EXPECT_EQ(outcome.output, run_on_terminal({"--help"}).output) << "-h and --help differ";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Arguments, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The usage names every exit status the program has, how an answer is written, the manual
// page, and fits 80 columns.
TEST(Usage, NamesEveryExitStatusAndTheManual) {
  const std::string usage = run_on_terminal({"--help"}).output;
  using kestrum::runtime::Error;
  for (const int status :
       {int{kestrum::runtime::kExitNormal}, kUsageStatus, int(Error::kInvalidNumber),
        int(Error::kDivisionByZero), int{kestrum::runtime::kExitOutputFailed}}) {
    EXPECT_NE(usage.find("\n  " + std::to_string(status) + " "), std::string::npos)
        << "exit status " << status << " missing from:\n"
        << usage;
  }
  for (const char* key : {"Backspace", "Esc", "Ctrl-D", "Ctrl-F", "Enter", "Ctrl-C"})
    EXPECT_NE(usage.find(key), std::string::npos) << key;
  EXPECT_NE(usage.find("man kestrum"), std::string::npos);
  // How an answer is written: its range and both notations.
  for (const char* answer_rule : {"-32768 to 32767", "in decimal", "hexadecimal after a dollar"})
    EXPECT_NE(usage.find(answer_rule), std::string::npos) << answer_rule;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(usage.back(), '\n');
}

// The system calls of a traced run, one a line, each without its process number.
std::vector<std::string> traced_calls(const std::string& argument) {
  const kestrum::testing::TempFolder folder;
  const std::string log = folder.file("trace");
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  kestrum::testing::ChildSetup setup;
  setup.in = setup.out = setup.err = null;
  kestrum::testing::Subprocess strace({"strace", "-qq", "-f", "-o", log, kProgram, argument},
                                      setup);
  close(null);
  EXPECT_EQ(strace.wait().status, argument == "--frob" ? kUsageStatus : 0) << argument;
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string call; std::getline(in, call);) {
    const std::size_t start = call.find_first_not_of("0123456789 ");
    calls.push_back(start == std::string::npos ? "" : call.substr(start));
  }
  return calls;
}

// Under strace: an answered argument opens nothing and makes no terminal request, and each
// answer is one write. The release program only.
TEST(Arguments, OpenNothingAndWriteOnce) {
#ifdef KESTRUM_SANITIZED
  GTEST_SKIP() << "the sanitizer run-time opens and writes files of its own";
#endif
  for (const char* argument : {"--help", "--version", "--frob"}) {
    const std::vector<std::string> calls = traced_calls(argument);
    std::string all;
    int writes = 0;
    for (const std::string& call : calls) {
      all += call + "\n";
      for (const char* refused : {"open(", "openat(", "ioctl("})
        EXPECT_NE(call.rfind(refused, 0), 0u) << argument << ": " << call;
      writes += call.rfind("write(", 0) == 0;
    }
    ASSERT_FALSE(calls.empty()) << argument;
    EXPECT_EQ(calls.back().rfind("exit_group(", 0), 0u) << all;
    EXPECT_EQ(writes, 1) << argument << "\n" << all;
  }
}

// An answer that cannot be written is said on standard error and ends with 255, as a failed
// write of the dialogue does.
TEST(Arguments, AnAnswerThatCannotBeWrittenIsAFailure) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  int gone[2];  // a pipe whose reader has gone
  ASSERT_EQ(pipe2(gone, O_CLOEXEC), 0);
  close(gone[0]);
  const struct {
    int fd;
    const char* reason;
  } outputs[] = {{full, "No space left on device"}, {gone[1], "Broken pipe"}};
  for (const auto& output : outputs) {
    for (const char* argument : {"--help", "--version"}) {
      const kestrum::testing::PlainRun run =
          kestrum::testing::run_plain({kProgram, argument}, "", {.output_fd = output.fd});
      EXPECT_EQ(run.exit.signal, 0) << argument << ", " << output.reason;
      EXPECT_EQ(run.exit.status, kestrum::runtime::kExitOutputFailed)
          << argument << ", " << output.reason;
      EXPECT_EQ(run.errors,
                std::string("kestrum: cannot write to standard output: ") + output.reason + "\n")
          << argument;
    }
  }
  close(full);
  close(gone[1]);
}

}  // namespace

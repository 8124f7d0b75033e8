// The command line: --help, --version and their short forms answer on standard output, any
// other argument is one error line and status 2, and none of them touches the terminal, which
// is the program's controlling terminal and standard input here.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/frame.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = KESTRUM_BINARY;
const std::string kVersionLine = std::string("kestrum ") + KESTRUM_EXPECTED_VERSION + "\n";
constexpr int kUsageStatus = 2;
constexpr auto kTimeout = 10s;

struct Outcome {
  int status = -1;       // -1: still running at the timeout, or ended by a signal
  std::string output;    // standard output
  std::string errors;    // standard error
  std::string terminal;  // everything the program sent to its terminal
  bool settings_kept = false;
};

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs the program with `args` in a session of its own whose controlling terminal is a fresh
// pseudo-terminal, also its standard input; standard output and error go to files.
Outcome run_on_terminal(const std::vector<std::string>& args) {
  Outcome outcome;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return outcome;
  }
  const std::string slave_path = ptsname(master);
  const int slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios before{};
  tcgetattr(slave, &before);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();

  std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int tty = open(slave_path.c_str(), O_RDWR);
    ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    execv(argv[0], argv.data());
    _exit(127);
  }

  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      ADD_FAILURE() << "still running after " << kTimeout.count() << " s: it started the dialogue";
      break;
    }
    usleep(1000);
  }
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);

  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  outcome.terminal = read_all(master);
  termios after{};
  tcgetattr(slave, &after);
  outcome.settings_kept = same_settings(before, after);
  for (auto [file, text] : {std::pair{out, &outcome.output}, std::pair{err, &outcome.errors}}) {
    lseek(fileno(file), 0, SEEK_SET);
    *text = read_all(fileno(file));
    std::fclose(file);
  }
  close(slave);
  close(master);
  return outcome;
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
  EXPECT_TRUE(outcome.settings_kept) << "the terminal's settings changed";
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

// The usage names every exit status the program has, the manual page, and fits 80 columns.
TEST(Usage, NamesEveryExitStatusAndTheManual) {
  const std::string usage = run_on_terminal({"--help"}).output;
  using kestrum::runtime::Error;
  for (const int status :
       {int{kestrum::runtime::kExitNormal}, kUsageStatus, int(Error::kInvalidNumber),
        int(Error::kDivisionByZero), int{kestrum::runtime::kExitBreak}}) {
    EXPECT_NE(usage.find("\n  " + std::to_string(status) + " "), std::string::npos)
        << "exit status " << status << " missing from:\n"
        << usage;
  }
  for (const char* key : {"Backspace", "Esc", "Ctrl-D", "Ctrl-F", "Enter", "Ctrl-C"})
    EXPECT_NE(usage.find(key), std::string::npos) << key;
  EXPECT_NE(usage.find("man kestrum"), std::string::npos);
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(usage.back(), '\n');
}

// The system calls of a traced run, one a line, each without its process number.
std::vector<std::string> traced_calls(const std::string& argument) {
  const std::string log = "/tmp/kestrum-args-strace-" + std::to_string(getpid());
  const std::string line = "strace -qq -f -o " + log + " " + kProgram + " " + argument +
                           " </dev/null >/dev/null 2>/dev/null";
  EXPECT_NE(std::system(line.c_str()), -1);
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string call; std::getline(in, call);) {
    const std::size_t start = call.find_first_not_of("0123456789 ");
    calls.push_back(start == std::string::npos ? "" : call.substr(start));
  }
  unlink(log.c_str());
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

}  // namespace

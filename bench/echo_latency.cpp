// Key-to-echo latency on a pseudo-terminal: sends one key at a time to a program waiting for
// keys and times until its echo comes back. Prints the median in microseconds.
//
//   echo_latency ERASE_ECHO_BYTES PROGRAM [ARG...]
//
// After each timed key a backspace keeps the line short; ERASE_ECHO_BYTES is how many bytes the
// program echoes for it (3 for a line editor's backspace-blank-backspace, 1 for a raw cat).
// The program is started on a fresh pseudo-terminal as its controlling terminal. Before timing,
// everything it writes up to the first quiet moment is read and dropped (a prompt, say).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kKeys = 2000;
constexpr int kQuietMs = 300;
constexpr int kEchoTimeoutMs = 2000;

// Reads and drops output until nothing has come for kQuietMs.
void drain(int master) {
  char buffer[4096];
  pollfd readable{master, POLLIN, 0};
  while (poll(&readable, 1, kQuietMs) > 0) {
    if (read(master, buffer, sizeof buffer) <= 0) return;
  }
}

// Waits for `count` bytes of echo.
bool await(int master, std::size_t count) {
  char buffer[64];
  std::size_t got = 0;
  pollfd readable{master, POLLIN, 0};
  while (got < count) {
    if (poll(&readable, 1, kEchoTimeoutMs) <= 0) return false;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ERASE_ECHO_BYTES PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  const auto erase_echo = static_cast<std::size_t>(std::atoi(argv[1]));
  int master = -1;
  winsize size{25, 80, 0, 0};
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return 1;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  drain(master);

  std::vector<double> micros;
  micros.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) {
    // A digit then a backspace, so the line never fills; only the digit's echo is timed.
    const char key = static_cast<char>('0' + i % 10);
    const auto start = std::chrono::steady_clock::now();
    if (write(master, &key, 1) != 1 || !await(master, 1)) break;
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    const char erase = '\b';
    if (write(master, &erase, 1) != 1 || !await(master, erase_echo)) break;
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (micros.size() < kKeys / 2) {
    std::fprintf(stderr, "echo_latency: the program stopped echoing\n");
    return 1;
  }
  std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2),
                   micros.end());
  std::printf("%.1f\n", micros[micros.size() / 2]);
  return 0;
}

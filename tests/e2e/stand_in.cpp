// A small stand-in for the program, to show that the pseudo-terminal harness works on its own.
// On a terminal: raw mode, "ready> ", then typed keys echoed upper-cased; q puts the settings
// back and exits 0, x exits 3 with raw mode left in force, e also writes to standard error, which
// also tells when the terminal is not the controlling one.
// With standard input not a terminal it says whether a terminal can be opened, then copies
// standard input to standard output.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

void put(const char* text) {
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, text, std::strlen(text));
}

int echo_keys() {
  const int controlling = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (controlling < 0) std::fputs("no controlling terminal\n", stderr);
  if (controlling >= 0) close(controlling);
  termios recorded{};
  tcgetattr(STDIN_FILENO, &recorded);
  termios raw = recorded;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  put("ready> ");
  char key;
  while (read(STDIN_FILENO, &key, 1) == 1) {
    if (key == 'q') {
      tcsetattr(STDIN_FILENO, TCSANOW, &recorded);
      return 0;
    }
    if (key == 'x') return 3;
    if (key == 'e') std::fputs("complaint\n", stderr);
    const char shown = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, &shown, 1);
  }
  return 4;
}

int plain() {
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  put(tty >= 0 ? "terminal\n" : "no terminal\n");
  char buffer[256];
  ssize_t got;
  while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
    [[maybe_unused]] const ssize_t ignored =
        write(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
  }
  return 0;
}

}  // namespace

int main() {
  if (!isatty(STDIN_FILENO)) return plain();
  return echo_keys();
}

// The smallest useful program for comparison: writes one line and exits.
#include <unistd.h>

int main() {
  constexpr char kLine[] = "one line\n";
  return write(STDOUT_FILENO, kLine, sizeof kLine - 1) < 0;
}

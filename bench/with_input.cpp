// Runs a command with a file on standard input and /dev/null on standard output, so that every
// command of a benchmark goes through the same wrapper and the same redirections without a shell.
//
//   with_input FILE COMMAND [ARG...]
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int input = open(argv[1], O_RDONLY);
  const int output = open("/dev/null", O_WRONLY);
  if (input < 0 || output < 0) return 2;
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  close(input);
  close(output);
  execv(argv[2], argv + 2);
  return 127;
}

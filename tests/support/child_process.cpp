/*
 * Forks a child that runs the body with descriptor 1 on a pipe, while the parent gathers the
 * output and then the wait status.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kestrum::testing {

ChildResult run_in_child(const std::function<void()>& body) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    body();
    _exit(0);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // not finish.
  close(pipe_fds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace kestrum::testing

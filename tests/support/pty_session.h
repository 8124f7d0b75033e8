// Runs a program on a pseudo-terminal of its own, with everything it writes fed to a terminal
// emulator, so that tests can type keys and read the screen, the cursor, the exit status and the
// terminal's settings before and after. The runs without a terminal are in subprocess.h.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/subprocess.h"
#include "support/vterm_screen.h"

namespace kestrum::testing {

// "" when the two are identical in every field that a program can change (flags, control
// characters, speeds); otherwise a list of the fields that differ, for the failure message.
std::string settings_difference(const termios& before, const termios& after);

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // The program's standard output goes to a file read by standard_output() instead of the
  // terminal; standard input stays the terminal.
  bool stdout_to_file = false;
  // The program's standard input instead of the terminal (a pipe or a file the test holds);
  // the terminal stays its controlling one and its standard output.
  int stdin_fd = -1;
  // The same for its standard output (not with stdout_to_file).
  int stdout_fd = -1;
  // The program runs as a job: a session leader (playing the shell) owns the terminal and runs
  // it in a process group of its own, in the foreground, so that stop signals are not dropped.
  bool as_job = false;
  // With as_job: the leader acts as an interactive shell does. When the job stops it takes the
  // terminal back and puts its own settings in force (shell_settings()); foreground() and
  // background() are its fg and bg.
  bool job_shell = false;
  // With job_shell: the job starts in the background (`kestrum &`), the shell's settings in force.
  bool in_background = false;
  // Keys typed before the program starts, under the terminal's normal settings.
  std::string typed_ahead{};
  // False: the program runs in a session of its own with no controlling terminal, the
  // pseudo-terminal only its standard input and output (not with as_job).
  bool controlling = true;
  // The program's standard error is the terminal too, as at a shell (not with as_job);
  // standard_error() is then empty.
  bool stderr_to_terminal = false;
  // Signals the program finds ignored when it starts, as a parent such as nohup leaves them.
  std::vector<int> ignored_signals{};
  // Signals the program finds blocked when it starts.
  std::vector<int> blocked_signals{};
  // The most descriptors the program may have open (RLIMIT_NOFILE), where given: 3 leaves it
  // none beyond its standard ones, 0 not even one for poll to look at.
  std::optional<int> open_files_limit{};
  // Standard input is the terminal opened for reading only (`exec 0</dev/tty` at a shell), not
  // the descriptor the terminal's output uses (not with stdin_fd).
  bool stdin_read_only = false;
};

class PtySession {
 public:
  explicit PtySession(const std::string& program, const std::vector<std::string>& args = {},
                      PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes as typed keys.
  void type(std::string_view bytes);

  // Each wait feeds the program's output to the emulator until its condition holds (true) or
  // the timeout passes (false).
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = kWaitTimeout);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = kWaitTimeout);
  // Waits for the program to end; on a timeout the result has ended == false.
  ExitResult wait_for_exit(std::chrono::milliseconds timeout = kWaitTimeout);
  // Job mode: the program stopped by a signal, or continued after one.
  bool wait_for_stop(std::chrono::milliseconds timeout = kWaitTimeout);
  bool wait_for_continue(std::chrono::milliseconds timeout = kWaitTimeout);
  // How many stops and continues of the job have been seen so far.
  int stops_seen() const { return stops_; }
  int continues_seen() const { return continues_; }

  // A screen row as UTF-8, trailing blanks trimmed, and the cursor, both from 0.
  std::string row(int index) const { return screen_.row(index); }
  ScreenPosition cursor() const { return screen_.cursor(); }
  // All rows, joined by line feeds, trailing empty rows left off: for failure messages.
  std::string screen_text() const { return screen_.text(); }
  bool screen_contains(std::string_view text) const { return screen_.contains(text); }

  // The window changes size: the emulator takes the new size and the terminal's is set, which
  // sends SIGWINCH to the program's process group.
  void resize(int rows, int columns);
  // While held, the emulator's replies (its cursor position reports) are kept back; they are sent
  // when the hold ends, late.
  void hold_replies(bool held);
  // The replies held back so far, taken away: they are never sent.
  std::string take_held_replies();
  // Writes to the terminal as another program on it would (a shell while the program is
  // stopped); the emulator shows it at the next wait.
  void write_as_other_program(std::string_view bytes);
  // While paused the program's output is left unread, as by a terminal that has stopped reading:
  // once the terminal's buffers are full, the program's writes wait.
  void pause_reading(bool paused) { paused_ = paused; }
  // Every byte the program has sent to the terminal so far, as it sent them.
  const std::string& received() const { return received_; }
  // Typed bytes that the program has not read yet.
  int unread_input() const;

  pid_t pid() const { return program_pid_; }
  void send_signal(int signal_number);
  // Job shell mode: fg (the shell's settings replaced by those of before, the terminal handed to
  // the job, then SIGCONT to its group) and bg (SIGCONT alone, the terminal kept). Carried out
  // by the session leader soon after the call.
  void foreground();
  void background();
  // True while the program is stopped (by a signal or job control).
  bool stopped() const;
  // True while the program sleeps with none of `signals` pending: it has taken them.
  bool settled(std::initializer_list<int> signals) const;
  // The job shell's own settings while it holds the terminal: those of before without canonical
  // input and echo, as a line-editing shell keeps them.
  termios shell_settings() const;
  // Waits until the program has taken a signal sent to it: no longer pending, and the program
  // asleep again, which its handlers never are. Keys typed after that meet the terminal as the
  // handler left it, not in the middle of its work.
  bool wait_for_signal_taken(int signal_number, std::chrono::milliseconds timeout = kWaitTimeout);
  // Closes the master side: the terminal is gone under the program.
  void close_master();

  const termios& settings_before() const { return settings_before_; }
  termios settings_now() const;
  // Puts `settings` in force as another program on the terminal would (one that puts its own
  // back on its way out, under the program's feet).
  void set_settings(const termios& settings);
  // True while the terminal's settings are not those it had before the program started (the
  // program's own mode is in force).
  bool settings_changed() const;

  // What the program wrote to its standard error (must stay empty: sanitizer reports land
  // there), and to its standard output when that goes to a file.
  std::string standard_error() const { return stderr_file_.text(); }
  std::string standard_output() const;

 private:
  void pump();
  void read_master();
  void read_job_events();
  void reap_direct();
  void settle_output();

  VtermScreen screen_;
  PtyOptions options_;
  CapturedOutput stderr_file_{"kestrum-stderr"};
  std::unique_ptr<CapturedOutput> stdout_file_;
  int master_ = -1;
  int slave_ = -1;          // kept open for the settings snapshots
  int events_ = -1;         // job mode: reports from the session leader
  int commands_ = -1;       // job mode: fg and bg to the session leader
  pid_t child_pid_ = -1;    // the process forked here: the program, or the session leader
  pid_t program_pid_ = -1;  // the program itself
  bool child_reaped_ = false;
  bool paused_ = false;
  bool replies_held_ = false;
  std::string held_replies_;
  std::string received_;
  termios settings_before_{};
  ExitResult result_{};
  int stops_ = 0;
  int continues_ = 0;
};

}  // namespace kestrum::testing

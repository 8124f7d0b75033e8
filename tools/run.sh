#!/bin/sh
# `make run`: tools/run.sh PROGRAM. Runs the program and says in one line of its own how it
# ended, unless normally, never as make's error. On a terminal the program is a foreground job
# of its own (set -m), so that Ctrl-C and Ctrl-\ reach it alone, not make, which would die of
# them. Ctrl-Z stops the program, then make and this shell with it, so that the shell's fg
# brings all of them back and the program its terminal.
program=${1:?usage: $0 PROGRAM}

# The statuses of a job that a stop signal stopped: 128 and SIGTSTP, SIGTTIN or SIGTTOU.
stopped() { [ "$1" -ge 148 ] && [ "$1" -le 150 ]; }

trap : INT QUIT
if [ -t 0 ] && [ -t 2 ] && set -m 2>/dev/null; then
  "$program"
  status=$?
  while stopped "$status"; do
    # Back in make's process group, with the terminal, and stopped with it: the shell that
    # started make sees its job stopped. Its fg continues the group, and the program with it.
    set +m
    kill -TSTP 0
    set -m
    fg >/dev/null
    status=$?
  done
else
  "$program"
  status=$?
fi
if [ "$status" -gt 128 ] && [ "$status" -lt 200 ]; then
  echo "kestrum ended by signal $(kill -l "$status")" >&2
elif [ "$status" -ne 0 ]; then
  echo "kestrum ended with status $status" >&2
fi
exit 0

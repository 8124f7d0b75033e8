#!/usr/bin/env bash
# `make run`: tools/run.sh PROGRAM. Runs the program as a foreground job of its own on the
# terminal, so that the terminal's keys (Ctrl-C, Ctrl-\, Ctrl-Z) reach the program alone: make
# and this shell go on, and the program's status is told in one line of its own, never as
# make's error; nothing after a normal end. A stop (Ctrl-Z) stops make's job as well, as the
# user's shell shows; `fg` there brings back the program, in the foreground again.
set -uo pipefail
program=${1:?usage: $0 PROGRAM}

# Whether standard input is the terminal and this shell in its foreground process group: the
# fields after the command's name in /proc/PID/stat are state, parent, process group, session,
# terminal and the terminal's foreground process group.
in_foreground() {
  [ -t 0 ] || return 1
  local stat fields
  stat=$(</proc/$$/stat) || return 1
  read -r -a fields <<<"${stat##*) }"
  [ "${fields[2]}" = "${fields[5]}" ]
}

# With job control the shell puts the program in a process group of its own and gives it the
# terminal, then takes the terminal back for make's group when the program ends or stops.
# Without a terminal (a script, a test) the program simply runs.
if in_foreground; then
  set -m
fi

"$program"
status=$?
# Stopped: stop make's whole process group, this shell with it; once the user's shell continues
# it, give the terminal back to the program and continue it.
while [ -n "$(jobs -s)" ]; do
  kill -TSTP 0
  fg >/dev/null
  status=$?
done

if [ "$status" -gt 128 ] && [ "$status" -lt 200 ]; then
  echo "kestrum ended by signal $(kill -l "$status")" >&2
elif [ "$status" -ne 0 ]; then
  echo "kestrum ended with status $status" >&2
fi
exit 0

#!/usr/bin/env python3
"""The Windows program at a terminal: tmux (a private server) runs it under wine, keys are typed
with send-keys and the screen is read back with capture-pane. A whole dialogue, the editing
cases of the end-to-end tests (the same keys and the same rows as on Linux and on the page), the
break key with ^C and 255, a bad answer with its error line and 106, and code page 437's glyphs
typed and shown; with standard output redirected to a file, the dialogue on the terminal and the
native program's transcript in the file. After each run the terminal's settings are those it had
before.

Usage: terminal_check.py NATIVE_PROGRAM WINDOWS_PROGRAM.exe WINE_SCRIPT DIALOGUE_TABLE.json
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile
import time

ROWS, COLUMNS = 25, 80
WAIT_S = 20  # for a screen or an end, however loaded the machine


class Session:
    """One run of the program in a tmux server of its own."""

    count = 0

    def __init__(self, program, wine, folder, output=None):
        Session.count += 1
        # The server's socket in the test's own folder, gone with it.
        self.socket = os.path.join(folder, f"tmux-{Session.count}")
        self.status = os.path.join(folder, "status")
        self.before = os.path.join(folder, "settings-before")
        for path in (self.status, self.before):
            if os.path.exists(path):
                os.remove(path)
        run = " ".join(shlex.quote(p) for p in (wine, program))
        if output is not None:
            run += " > " + shlex.quote(output)
        script = (f"stty -a > {self.before}; {run}; echo $? > {self.status}.part; "
                  f"mv {self.status}.part {self.status}; sleep 60")
        # bash, which goes on after a program that Ctrl-C did not end by its signal.
        self.tmux("new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), "bash", "-c", script)
        self.tty = self.tmux("display", "-p", "#{pane_tty}").strip()

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *arguments],
                              check=True, capture_output=True, text=True).stdout

    def type(self, keys):
        self.tmux("send-keys", "-l", keys)

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")[:ROWS]

    def cursor(self):
        row, column = self.tmux("display", "-p", "#{cursor_y} #{cursor_x}").split()
        return int(row), int(column)

    def wait_for(self, what, check):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            if check():
                return
            time.sleep(0.05)
        raise AssertionError(f"{what}; the screen:\n" + "\n".join(self.rows()).rstrip())

    def wait_for_row(self, row, text):
        self.wait_for(f"row {row} is not {text!r}", lambda: self.rows()[row] == text)

    def settings(self):
        return subprocess.run(["stty", "-a", "-F", self.tty], capture_output=True,
                              text=True).stdout

    def wait_for_raw_mode(self):
        # Wine's console host puts the terminal in raw mode on its own time, after the program
        # has asked for it: keys typed before that are the terminal's, echoed by it.
        self.wait_for("the terminal is not in raw mode",
                      lambda: all(f in self.settings().split() for f in ("-icanon", "-echo")))

    def ended(self):
        self.wait_for("the program has not ended", lambda: os.path.exists(self.status))
        with open(self.status) as f:
            status = int(f.read())
        with open(self.before) as f:
            before = f.read()
        # The console host puts the terminal's settings back as it ends, just after the program.
        self.wait_for("the terminal's settings are not those it had before",
                      lambda: self.settings() == before)
        return status

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)


def assert_status(session, expected):
    status = session.ended()
    assert status == expected, f"the status is {status}, not {expected}"


def main():
    native, program, wine, table_path = sys.argv[1:]
    if not os.path.isfile(program):
        sys.exit(f"no Windows build at {program}: run 'make windows' first")
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    prompts = table["prompts"]
    first = table["firstPromptRow"]

    def prompt_row(session, index, typed=""):
        session.wait_for_row(first + index, (prompts[index] + typed).rstrip())
        if index == 0 and not typed:
            session.wait_for_raw_mode()

    def whole_dialogue(s):
        s.wait_for_row(0, table["title"])
        for index, answer in enumerate(["3", "0", "4", "90"]):
            prompt_row(s, index)
            s.type(answer + "\r")
        s.wait_for_row(first + 4, table["progress"])
        s.wait_for_row(first + 5, "Resultant Vector is (5,arctan[ 7.5E-01]). Okay?")
        s.wait_for_row(first + 6, table["closing"])
        assert_status(s, 0)

    def break_key(s):
        prompt_row(s, 0)
        s.type("12")
        prompt_row(s, 0, "12")
        s.tmux("send-keys", "C-c")
        prompt_row(s, 0, "12" + table["breakMessage"])
        assert_status(s, 255)
        # Wine's console host may place the terminal's cursor a moment after the program ends.
        s.wait_for(f"the cursor is at {s.cursor()}, not at the start of the next row",
                   lambda: s.cursor() == (first + 1, 0))

    def bad_answer(s):
        prompt_row(s, 0)
        s.type("3\rabc\r")
        s.wait_for_row(first + 2, "Runtime error 106 at 00A7:00C9.")
        assert_status(s, 106)

    def glyphs(s):
        prompt_row(s, 0)
        s.type("é½▒£")
        prompt_row(s, 0, "é½▒£")
        s.type("\r")
        s.wait_for_row(first + 1, "Runtime error 106 at 00A7:00C5.")
        assert_status(s, 106)

    def transcript(folder):
        output = os.path.join(folder, "transcript")
        answers = ["3", "0", "45", "abc"]

        def start():
            return Session(program, wine, folder, output)

        def run(s):
            for index, answer in enumerate(answers):
                prompt_row(s, index)
                s.type(answer + ("x\b" if index == 2 else "") + "\r")
            s.wait_for_row(first + 4, "Runtime error 106 at 00A7:00D1.")
            assert_status(s, 106)
            expected = subprocess.run([native], input="".join(a + "\n" for a in answers).encode(),
                                      capture_output=True).stdout
            with open(output, "rb") as f:
                got = f.read()
            assert got == expected, f"the transcript is {got!r}, natively {expected!r}"
        return start, run

    def editing(case):
        def run(s):
            prompt_row(s, 0)
            s.type("123\r")
            prompt_row(s, 1)
            column = len(prompts[1])
            for step in case["steps"]:
                s.type(step["keys"])
                prompt_row(s, 1, step["shown"])
                s.wait_for(f"the cursor is not after {step['shown']!r}",
                           lambda: s.cursor() == (first + 1, column + len(step["shown"])))
            line = case["steps"][-1]["shown"]
            s.type("\r")
            prompt_row(s, 2)
            # What the line held is what recall types again on the next one.
            s.type("\x06")
            prompt_row(s, 2, line)
            s.tmux("send-keys", "C-c")
            assert_status(s, 255)
        return run

    def erase_across_the_wrap(s):
        # An answer longer than the row wraps onto the next; Backspace takes it back across the
        # wrap, and Esc clears what is left, the cursor after the prompt again.
        prompt_row(s, 0)
        s.type("3\r")
        prompt_row(s, 1)
        column = len(prompts[1])
        wrapped = COLUMNS - column + 4
        s.type("1" * wrapped)
        s.wait_for_row(first + 2, "1111")
        s.tmux("send-keys", *["BSpace"] * 6)
        prompt_row(s, 1, "1" * (wrapped - 6))
        s.wait_for_row(first + 2, "")
        s.wait_for("the cursor is not at the row's last column but one",
                   lambda: s.cursor() == (first + 1, COLUMNS - 2))
        s.type("22")
        prompt_row(s, 1, "1" * (wrapped - 6) + "22")
        s.type("2")
        s.wait_for_row(first + 2, "2")
        s.tmux("send-keys", "Escape")
        prompt_row(s, 1)
        s.wait_for_row(first + 2, "")
        s.wait_for("the cursor is not after the prompt",
                   lambda: s.cursor() == (first + 1, column))
        s.type("0\r")
        prompt_row(s, 2)
        s.tmux("send-keys", "C-c")
        assert_status(s, 255)

    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        def plain():
            return Session(program, wine, folder)

        cases = [("whole dialogue", plain, whole_dialogue), ("break key", plain, break_key),
                 ("bad answer", plain, bad_answer), ("glyphs", plain, glyphs),
                 ("erase across the wrap", plain, erase_across_the_wrap),
                 ("transcript", *transcript(folder))]
        cases += [("editing " + c["name"], plain, editing(c)) for c in table["editCases"]]
        for name, start, check in cases:
            session = start()
            try:
                check(session)
                passed += 1
            except AssertionError as error:
                failed += 1
                print(f"FAIL {name}: {error}")
            finally:
                session.close()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

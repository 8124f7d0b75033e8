#!/usr/bin/env python3
"""The Windows program under wine against the native one, with the answers on standard input:
the same standard output and standard error, byte for byte, and the same exit status, for the
end-to-end tests' vector cases (the answers of each), their editing cases' keys sent as bytes,
bad answers, ended and broken input, and the command-line options (non-ASCII ones named in UTF-8,
none taken for an option it only looks like); standard input a pipe, a file for some, and a
folder; standard output a pipe with no reader.

Usage: dialogue_check.py NATIVE_PROGRAM WINDOWS_PROGRAM.exe WINE_SCRIPT DIALOGUE_TABLE.json
"""
import json
import os
import subprocess
import sys
import tempfile

TIMEOUT_S = 60


def cases(table):
    for case in table["vectorCases"]:
        yield case["name"], [], "".join(a + "\n" for a in case["answers"])
    for case in table["editCases"]:
        yield "keys " + case["name"], [], "".join(s["keys"] for s in case["steps"]) + "\r7\n8\n9\n"
    for position in range(4):
        answers = ["3", "0", "4", "90"]
        answers[position] = "abc"
        yield f"bad answer {position + 1}", [], "\n".join(answers) + "\n"
    yield "zero sine sum", [], "2\n60\n2\n-60\n"
    yield "hexadecimal and signs", [], "$FF\n-12\n+5\n$FFFFFFFF\n"
    yield "out of range", [], "40000\n"
    yield "no input", [], ""
    yield "input ends early", [], "3\n0\n"
    yield "no last line end", [], "3\n0\n4\n90"
    yield "carriage returns", [], "3\r\n0\r\n4\r90\r"
    yield "blanks and empty lines", [], "\n  \n 3 rest\n\t0\n4\n90\n"
    yield "break code", [], "3\n\x03"
    yield "bytes above 127", [], "3\xe9\n0\n4\n90\n"
    for arguments in (["--help"], ["-h"], ["--version"], ["-V"], ["--frob"], ["-V", "-V"],
                      ["bad\x01"], ["\u00e9"], ["\u2212h"], ["\uff0d\uff0dversion"],
                      ["--", "\u00e9\u00a0"]):
        yield " ".join(arguments), arguments, ""


def run(command, stdin_bytes, as_file):
    if as_file == "folder":
        folder = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        try:
            done = subprocess.run(command, stdin=folder, capture_output=True, timeout=TIMEOUT_S)
        finally:
            os.close(folder)
        return done.stdout, done.stderr, done.returncode
    with tempfile.TemporaryFile() as source:
        source.write(stdin_bytes)
        source.seek(0)
        if as_file:
            done = subprocess.run(command, stdin=source, capture_output=True, timeout=TIMEOUT_S)
        else:
            done = subprocess.run(command, input=stdin_bytes, capture_output=True,
                                  timeout=TIMEOUT_S)
    return done.stdout, done.stderr, done.returncode


def run_to_closed_pipe(command):
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(command, input=b"3\n0\n4\n90\n", stdout=writer,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_S)
    finally:
        os.close(writer)
    return done.stderr, done.returncode


def main():
    native, windows, wine, table_path = sys.argv[1:]
    if not os.path.isfile(windows):
        sys.exit(f"no Windows build at {windows}: run 'make windows' first")
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    failures = 0
    count = 0
    for index, (name, arguments, text) in enumerate(cases(table)):
        data = text.encode("latin-1") if "\xe9" in text else text.encode("utf-8")
        # Every third case with standard input a file, the others a pipe.
        as_file = index % 3 == 0
        expected = run([native, *arguments], data, as_file)
        got = run([wine, windows, *arguments], data, as_file)
        count += 1
        if got != expected:
            failures += 1
            print(f"FAIL {name} ({'file' if as_file else 'pipe'}):")
            for what, e, g in zip(("stdout", "stderr", "status"), expected, got):
                if e != g:
                    print(f"  {what}: native {e!r}\n  {what}: windows {g!r}")
    # Standard input a folder: a read that fails, named on standard error.
    count += 1
    expected = run([native], b"", "folder")
    got = run([wine, windows], b"", "folder")
    if got != expected:
        failures += 1
        print(f"FAIL standard input a folder:\n  native {expected!r}\n  windows {got!r}")
    # Standard output a pipe whose reader has gone: the failed write named on standard error.
    count += 1
    expected = run_to_closed_pipe([native])
    got = run_to_closed_pipe([wine, windows])
    if got != expected:
        failures += 1
        print(f"FAIL standard output a pipe with no reader:\n  native {expected!r}\n"
              f"  windows {got!r}")
    print(f"{count - failures} passed, {failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

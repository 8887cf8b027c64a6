"""qelini --show --json, read by a real JSON parser: on files of every kind
the output is strict JSON in plain ASCII, its lines' text and ends put
together are the file byte for byte, its meanings are --show's, and its
status and verdict are --show's. Usage: show_json_parses.py QELINI."""

import json
import os
import re
import subprocess
import sys
import tempfile

LATER = (b"lagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
         b"qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n")
PASS = b"pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n"
FILES = {
    "preset": b"gamemode 1\n" + LATER,
    "custom, a rejected pass": PASS.replace(b"1000", b"900") + PASS + LATER,
    "crlf": (b"gamemode 2\n" + LATER).replace(b"\n", b"\r\n"),
    "broken off": b"gamemode 1\nlagpeak 800\n",
    "empty": b"",
    "every byte": bytes(range(256)) + b"\n" + bytes(range(255, -1, -1)),
    "odd lines": b"\n\nlagpeak\tx\nlagpeak\n \xff\xfe\r\r\nnoqelhelp \"\\\"\nlagtimeout 35",
    "a pass left open": b"pingmax 1000\npingmin 100\n" + LATER,
}


def run(qelini, arguments, stdin=b""):
    done = subprocess.run([qelini] + arguments, input=stdin, capture_output=True, check=False)
    return done.returncode, done.stdout


def check(qelini, name, path, data):
    status, out = run(qelini, ["--show", "--json", path])
    text_status, text = run(qelini, ["--show", path])
    assert status == text_status, f"{name}: status {status}, --show's {text_status}"
    assert all(byte < 0x80 for byte in out), f"{name}: not plain ASCII"
    assert b"\x7f" not in out, f"{name}: DEL is not written as \\u007f"
    reading = json.loads(out.decode("ascii"), parse_constant=lambda c: sys.exit(f"{name}: {c} is no JSON"))
    _, from_stdin = run(qelini, ["--show", "--json", "-"], data)
    assert json.loads(from_stdin)["lines"] == reading["lines"], f"{name}: standard input reads otherwise"
    lines = reading["lines"]
    assert b"".join((line["text"] + line["end"]).encode("latin-1") for line in lines) == data, name
    assert [line["number"] for line in lines] == list(range(1, len(lines) + 1)), name
    shown = text.decode("latin-1").split("\n")
    for line in lines:
        assert line["text"].startswith(line["key"]), f"{name}: line {line['number']}"
        assert line["text"].endswith(line["value"]), f"{name}: line {line['number']}"
        assert (line["pass"] is None) == (line["part"] != "custom_pass"), f"{name}: line {line['number']}"
        prefix = f"line {line['number']}: "
        assert any(s.startswith(prefix) and s.endswith(": " + line["meaning"]) for s in shown), \
            f"{name}: line {line['number']} means otherwise in --show"
    for number, one in enumerate(reading["passes"], start=1):
        assert one["number"] == number, name
        assert all(lines[n - 1]["pass"] == number for n in one["lines"]), name
        # Accepted: the last pass, when it ends whole and a later question's
        # record follows it.
        last = max(one["lines"])
        followed = (lines[last - 1]["key"] == "laghelp_rst" and last < len(lines)
                    and lines[last]["part"] == "later_question")
        assert one["accepted"] == (number == len(reading["passes"]) and followed), name
    verdict = reading["verdict"]
    assert verdict["run_shape"] == (status == 0) == (not verdict["breaks"]), name
    assert verdict["complete"] == (not verdict["missing"]), name
    assert verdict["complete"] == ("Verdict: complete" in text.decode("latin-1")), name
    # Every key --show says is missing (a key whose line has no end it
    # words apart) is in the list.
    said_missing = re.search(r"Verdict: not complete \(no ([^;)]*)", text.decode("latin-1"))
    if said_missing:
        assert set(said_missing.group(1).split(", ")) <= set(verdict["missing"]), f"{name}: missing keys left out"
    for one in verdict["breaks"]:
        assert 1 <= one["line"] <= len(lines) + 1 and one["reason"], name
    return reading


def main():
    qelini = sys.argv[1]
    with tempfile.TemporaryDirectory() as directory:
        for name, data in FILES.items():
            path = os.path.join(directory, "file")
            with open(path, "wb") as file:
                file.write(data)
            reading = check(qelini, name, path, data)
            print(f"{name}: {len(reading['lines'])} lines, run shape {reading['verdict']['run_shape']}")
        path = os.path.join(directory, "custom")
        with open(path, "wb") as file:
            file.write(FILES["custom, a rejected pass"])
        passes = check(qelini, "custom", path, FILES["custom, a rejected pass"])["passes"]
        assert [(p["lines"], p["accepted"]) for p in passes] == [([1, 2, 3, 4], False), ([5, 6, 7, 8], True)]


main()

"""The README quotes the program's messages as it prints them: each message
the README quotes (the first column of its table of messages, every line of a
code block and every quoted span that begins with "qelini: ") must match a
whole message that some golden case expects on standard error or a test
holds; failing that, one the program puts together from pieces: the quote
must then be the program's strings one after another, each whole, with only
placeholders, numbers, quoted words and separators between them. In a quoted
message the words below stand for what the program puts there, and "..."
for the rest of the line. Usage: readme_messages.py SOURCE_DIR."""

import glob
import os
import re
import sys

# What the README writes in place of a name, a number or a sentence that the
# program fills in; add a word here when the README needs a new one.
PLACEHOLDERS = ("DIR", "FILE", "COPY", "KEY", "VALUE", "PID", "WORD", "REST", "REASON", "WHERE", "N", "R", "W", "C", "X")
PLACEHOLDER = re.compile(r"\b(?:%s)\b|\.\.\." % "|".join(PLACEHOLDERS))
# Where a README example names a directory of its own, the program names the
# one it runs in: an absolute path, or one between single quotes.
EXAMPLE_DIRECTORY = re.compile(r"(?<= in )(?:/[^\s:;,()]+|'/[^']*')")
PREFIX = "qelini: "
SETTINGS_FILE = re.compile(r"\bqel\.ini\b")
# " in DIR", or the whereabouts of the old settings, which hold it.
NAMES_A_DIRECTORY = re.compile(r" in DIR\b|\bWHERE\b")
TABLE_HEADING = "## Messages, and what to do"


def quoted_messages(readme):
    """(line number, message) for every message the README quotes."""
    found = []
    in_table = in_code = False
    for number, line in enumerate(readme.splitlines(), 1):
        # A code block may stand indented in a list item.
        if line.lstrip().startswith("```"):
            in_code = not in_code
            continue
        if in_code:
            if line.lstrip().startswith(PREFIX):
                found.append((number, EXAMPLE_DIRECTORY.sub("DIR", line.lstrip()[len(PREFIX):])))
            continue
        if line.startswith("## "):
            in_table = line.startswith(TABLE_HEADING)
        if in_table and line.startswith("| `"):
            first_column = line.split(" | ")[0]
            found += [(number, span) for span in re.findall(r"`([^`]+)`", first_column)]
        else:
            found += [(number, EXAMPLE_DIRECTORY.sub("DIR", span[len(PREFIX):]))
                      for span in re.findall(r"`([^`]+)`", line) if span.startswith(PREFIX)]
    return found


def pattern_of(message):
    parts = []
    last = 0
    for placeholder in PLACEHOLDER.finditer(message):
        parts.append(re.escape(message[last:placeholder.start()]))
        parts.append(".*" if placeholder.group() == "..." else ".+?")
        last = placeholder.end()
    parts.append(re.escape(message[last:]))
    return re.compile("".join(parts))


def unescaped(literal):
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), literal)


def string_literals(text):
    """The C++ string literals of TEXT, adjacent ones put together."""
    strings = []
    for run in re.finditer(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*', text):
        pieces = re.findall(r'"((?:[^"\\\n]|\\.)*)"', run.group())
        strings.append(unescaped("".join(pieces)))
    return strings


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def messages_printed(source):
    """Whole messages: the golden cases' standard error and the tests' strings."""
    printed = []
    for expected in glob.glob(os.path.join(source, "tests/e2e/cases/*/expected_stderr")):
        printed += read(expected).splitlines()
    for path in glob.glob(os.path.join(source, "tests/**/*.cpp"), recursive=True):
        printed += string_literals(read(path))
    return printed


def program_strings(source):
    """Every string of the program's source, each literal on its own."""
    strings = set()
    for pattern in ("src/**/*.cpp", "src/**/*.hpp"):
        for path in glob.glob(os.path.join(source, pattern), recursive=True):
            strings.update(unescaped(s) for s in re.findall(r'"((?:[^"\\\n]|\\.)*)"', read(path)))
    return strings | {s[len(PREFIX):] for s in strings if s.startswith(PREFIX)}


SEPARATORS = " :;,()'\""
SHORTEST_PIECE = 3  # shorter strings of the program are separators or accidents
# What the program fills in that an example in the README shows as it comes:
# a number, the admin's word between double quotes.
FILLED_IN = re.compile(r'[0-9]+|"[^"]*"')
# A system's reason, as the tests print it: "Permission denied".
SYSTEM_REASON = re.compile(r"(?<=[(:] )?\b([A-Z][a-z]+(?: [a-z]+)+)(?=\)|$)")


def put_together(message, strings, printed):
    """Whether MESSAGE is, from end to end, the program's strings one after
    another, whole (or cut where the README cuts the message short), with
    what it fills in and separators between them."""
    pieces = [s for s in strings if len(s) >= SHORTEST_PIECE]
    pieces += {m.group(1) for text in printed for m in SYSTEM_REASON.finditer(text)}
    reached = [False] * (len(message) + 1)
    reached[0] = True
    for start in range(len(message)):
        if not reached[start]:
            continue
        if message[start] in SEPARATORS:
            reached[start + 1] = True
        for filled in (PLACEHOLDER.match(message, start), FILLED_IN.match(message, start)):
            if filled:
                reached[filled.end()] = True
        # Before the README's "...", a piece may be cut.
        cut = message.find("...", start)
        for piece in pieces:
            if message.startswith(piece, start):
                reached[start + len(piece)] = True
            elif cut > start and piece.startswith(message[start:cut]):
                reached[cut] = True
    return reached[len(message)]


def main():
    source = sys.argv[1]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        quoted = quoted_messages(f.read())
    if len(quoted) < 20:
        print("FAIL: only %d quoted messages found in README.md; is the table of messages still there?" % len(quoted))
        return 1
    printed = messages_printed(source)
    strings = program_strings(source)
    unmatched = [(number, message) for number, message in quoted
                 if not any(pattern_of(message).search(text) for text in printed)
                 and not put_together(message, strings, printed)]
    # Every message about the settings file names its directory; a quote that
    # leaves it out cannot be found in a log by its words.
    undirected = [(number, message) for number, message in quoted
                  if SETTINGS_FILE.search(message) and not NAMES_A_DIRECTORY.search(message)]
    for number, message in unmatched:
        print("README.md:%d: the program prints no message like `%s`" % (number, message))
    for number, message in undirected:
        print("README.md:%d: `%s` names qel.ini without the directory it is in" % (number, message))
    print("%d quoted messages, %d not as the program prints them, %d without the directory"
          % (len(quoted), len(unmatched), len(undirected)))
    return 1 if unmatched or undirected else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The manual page against the program: the options that the program's help lists are the ones
the page's OPTIONS describes (names, short names and arguments), and each exit status is the one
the page's EXIT STATUS and the terminal mode's help give for what happened.

Usage: man_page_test.py PROGRAM MAN_PAGE PICTURE
Both sides are read as they are now: the help from the program, the page from its source.
"""

import os
import re
import subprocess
import sys
import tempfile

program, man_page, picture, format_names, pictures_doc = sys.argv[1:6]
failures = []


def fail(message):
    failures.append(message)


def run(*arguments, display=False, stdout=subprocess.PIPE):
    env = dict(os.environ)
    if not display:
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run([program, *arguments], stdout=stdout, stderr=subprocess.PIPE,
                            env=env, stdin=subprocess.DEVNULL)
    return result.returncode, (result.stdout or b"").decode(), result.stderr.decode()


# ---- The program's side ----

OPTION_LINE = re.compile(r"^  (?:-(\w), )?--([\w-]+)(?:=(\S+))?(?: {2,}|$)")


def options_in(text):
    """{long name: (short name, argument)} of every option in a help's text."""
    options = {}
    for line in text.splitlines():
        match = OPTION_LINE.match(line)
        if match:
            short, name, argument = match.groups()
            options[name] = (short, argument)
    return options


def help_options(*arguments):
    """The options a help lists, and its text."""
    status, out, err = run(*arguments)
    if status != 0 or err:
        fail(f"{' '.join(arguments)}: status {status}, standard error {err!r}")
    return options_in(out), out


def exit_statuses_in_help(text):
    """The terminal mode's help: {status: what it says of it} from its "Exit status:" sentence."""
    sentence = re.search(r"Exit status: (.*?\.)(?:\n\n|\Z)", text, re.S)
    if not sentence:
        fail(f"no 'Exit status:' sentence in the terminal mode's help:\n{text}")
        return {}
    words = " ".join(sentence.group(1).split())
    parts = re.split(r"(?:^|, )(\d) when ", words)
    return {int(parts[i]): parts[i + 1] for i in range(1, len(parts) - 1, 2)}


# ---- The manual page's side ----

def roff_text(line):
    """A line of the page's source as it reads: font macros and escapes gone."""
    line = re.sub(r"^\.(?:B|I|BI|IB|BR|RB|IR|RI)\s+", "", line)
    line = line.replace("\\-", "-").replace("\\e", "\\")
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace('"', "")


def man_sections():
    sections = {}
    name = None
    with open(man_page, encoding="utf-8") as source:
        for line in source.read().splitlines():
            if line.startswith(".SH "):
                name = line[4:].strip().strip('"')
                sections[name] = []
            elif name is not None:
                sections[name].append(line)
    return sections


def man_options(lines):
    """{long name: (short name, argument)} of each .TP entry, and every option named elsewhere."""
    described = {}
    for previous, line in zip(lines, lines[1:]):
        if previous != ".TP":
            continue
        text = roff_text(line)
        names = re.findall(r"(?<![\w-])--([\w-]+)", text)
        shorts = re.findall(r"(?<![\w-])-(\w)(?![\w-])", text)
        argument = re.search(r"--[\w-]+\s*=?\s*([A-Z](?:[A-Za-z]*[A-Z])?)\b", text)
        if len(names) != 1 or len(shorts) > 1:
            fail(f"an OPTIONS entry that is not one option: {line!r}")
            continue
        described[names[0]] = (shorts[0] if shorts else None,
                               argument.group(1) if argument else None)
    named = set(re.findall(r"(?<![\w-])--([\w-]+)", "\n".join(roff_text(l) for l in lines)))
    return described, named


def man_exit_statuses(lines):
    """{status: text} of each .TP entry in EXIT STATUS."""
    statuses = {}
    current = None
    for previous, line in zip([""] + lines, lines):
        if previous == ".TP":
            current = int(roff_text(line).strip())
            statuses[current] = ""
        elif current is not None and not re.match(r"\.(?:TP|PP|SS|br)\b", line):
            statuses[current] += " " + roff_text(line)
    return {status: " ".join(text.split()) for status, text in statuses.items()}


def window_and_terminal_parts(text):
    """A status's text split at "with --sizes": what it says of the window, of the terminal mode."""
    parts = re.split(r"[Ww]ith --sizes", text, maxsplit=1)
    return parts[0], parts[1] if len(parts) > 1 else ""


# ---- The check ----

sections = man_sections()
for needed in ["OPTIONS", "EXIT STATUS"]:
    if needed not in sections:
        sys.exit(f"FAIL [man page]: no {needed} section in {man_page}")

window_help, window_help_text = help_options("--help")
sizes_help, sizes_help_text = help_options("--sizes", "--help")
all_help, _ = help_options("--help-all")
_, gtk_help_text = help_options("--help-gtk")
gtk_options = options_in(gtk_help_text.partition("\nGTK+ Options\n")[2])
described, named = man_options(sections["OPTIONS"])

# The program's own options are described one by one. Those of GLib's help (--help-all,
# --help-gtk) and GTK's that the help shows (--display) are named in the page, not described.
helps = {**window_help, **sizes_help}
own = {name: value for name, value in helps.items()
       if name not in gtk_options and not name.startswith("help-")}
for name in sorted(set(own) | set(described)):
    if name not in described:
        fail(f"--{name} (the help: {own[name]}) is not described in the page's OPTIONS")
    elif name not in own:
        fail(f"--{name} is described in the page's OPTIONS, but the program's help lists no "
             "such option of its own")
    elif own[name] != described[name]:
        fail(f"--{name}: short name and argument {own[name]} in the help, "
             f"{described[name]} in the page")
for name in sorted(set(helps) - set(own)):
    if name not in named:
        fail(f"--{name}, which the help lists, is not named in the page's OPTIONS")
for name in sorted(named - set(described)):
    if name not in all_help:
        fail(f"--{name}, named in the page's OPTIONS, is an option that --help-all does not list")

# Each exit status as the program gives it, against what the page and the help say of it: the
# words of each case are in the text of the status the program exited with.
man_statuses = man_exit_statuses(sections["EXIT STATUS"])
help_statuses = exit_statuses_in_help(sizes_help_text)
work = tempfile.mkdtemp()
missing = os.path.join(work, "missing.png")
full = open("/dev/full", "wb")
cases = [
    # (what, arguments, standard output or None, in the window's or the terminal mode's words
    #  of the page, in the terminal mode's help)
    ("no display", [], None, "window", "display", None),
    ("an unknown option", ["--no-such-option"], None, "window", "command line", None),
    ("a picture", ["--sizes", picture], None, "terminal", "every picture", "every picture"),
    ("a missing file", ["--sizes", missing], None, "terminal", "gave no size", "not"),
    ("a refused resolution", ["--sizes", "--dpi", "abc", picture], None, "terminal",
     "resolution", "resolution"),
    ("an unknown option with --sizes", ["--sizes", "--no-such-option", picture], None, "terminal",
     "command line", "command line"),
    ("a full output", ["--sizes", picture], full, "terminal", "standard output", "output"),
]
seen = set()
for what, arguments, stdout, mode, man_words, help_words in cases:
    status, _, _ = run(*arguments, stdout=stdout or subprocess.PIPE)
    seen.add(status)
    if status not in man_statuses:
        fail(f"{what}: status {status}, which the page's EXIT STATUS does not list")
        continue
    window, terminal = window_and_terminal_parts(man_statuses[status])
    text = window if mode == "window" else terminal
    if man_words not in text:
        fail(f"{what}: status {status}, whose text in the page ({mode}) does not say "
             f"{man_words!r}: {man_statuses[status]!r}")
    if help_words is not None and help_words not in help_statuses.get(status, ""):
        fail(f"{what}: status {status}, which the terminal mode's help does not give for "
             f"{help_words!r}: {help_statuses}")
if set(man_statuses) != seen:
    fail(f"the page lists the statuses {sorted(man_statuses)}; the program gave {sorted(seen)}")
if set(help_statuses) != {s for s in seen if window_and_terminal_parts(man_statuses.get(s, ""))[1]}:
    fail(f"the terminal mode's help gives the statuses {sorted(help_statuses)}; the page's "
         f"terminal mode {sorted(s for s in man_statuses if window_and_terminal_parts(man_statuses[s])[1])}")
os.rmdir(work)

# ---- The formats: the picture library's table against the page and the documentation ----

# How the page and the documentation name the table's rows that are no format's own name.
FORMAT_WORDS = {"raw": ["raw camera files"], "gdk-pixbuf": ["GdkPixbuf", "gdk-pixbuf"]}


def formats_sentence(lines):
    """The page's sentence that lists the formats read, as it reads."""
    text = " ".join(roff_text(line) for line in lines if not line.startswith("."))
    sentence = re.search(r"Pictures are read in these formats: (.*?\.)", text)
    if not sentence:
        fail("no 'Pictures are read in these formats:' sentence in the page's DESCRIPTION")
        return ""
    return sentence.group(1)


def formats_table(path):
    """The first column of the documentation's table of formats."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    section = text.split("\n## Formats\n", 1)[-1].split("\n## ", 1)[0]
    return " ".join(line.split("|")[1] for line in section.splitlines() if line.startswith("| "))


names = subprocess.run([format_names], stdout=subprocess.PIPE, check=True).stdout.decode().split("\n")
sentence = formats_sentence(man_sections().get("DESCRIPTION", []))
table = formats_table(pictures_doc)
for name in filter(None, names):
    words = "|".join(re.escape(word) for word in FORMAT_WORDS.get(name, [name]))
    word = re.compile(r"(?<![\w-])(?:" + words + r")(?![\w-])")
    if not word.search(sentence):
        fail(f"the format {name!r} of the picture table is not in the page's list: {sentence!r}")
    if not word.search(table):
        fail(f"the format {name!r} of the picture table is not in {pictures_doc}'s table")

for message in failures:
    print(f"FAIL [man page]: {message}")
if failures:
    sys.exit(1)
print(f"ok [man page]: {len(described)} options and {len(man_statuses)} exit statuses agree")

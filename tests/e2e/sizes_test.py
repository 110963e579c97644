#!/usr/bin/env python3
"""The terminal mode end to end: quillfen --sizes run as a user runs it, on pictures made here
and on the test pictures, with no X server.

Usage: sizes_test.py CASE PROGRAM PICTURES
Every wait is for a state (a process's exit, a byte on a terminal, a thread blocked in a write);
a case that never gets there is ended by CTest's timeout.
"""

import base64
import fcntl
import json
import os
import pty
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import struct
import tempfile
import termios

case, program, pictures = sys.argv[1], sys.argv[2], sys.argv[3]
# The cases run in an English locale unless they choose another.
for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
    os.environ.pop(variable, None)
os.environ["LANG"] = "C.UTF-8"
emulator = os.environ.get("QUILLFEN_EMULATOR", "").split()
work = tempfile.mkdtemp()

FIELDS = ["name", "width", "height", "megapixels", "width_cm", "height_cm", "precise_width_cm",
          "precise_height_cm", "doubled_dpi", "doubled_width_cm", "doubled_height_cm"]
# What a record says it was worked out with, after the window's texts.
HOW_FIELDS = ["dpi", "format", "turned"]
HEADINGS = "\t".join(FIELDS + HOW_FIELDS)

# The window's texts for these inputs, as its Calculate shows them (the calculator's tests and
# the window's end-to-end tests check the same ones): resolution, width, height, then the
# megapixels, the whole, precise and doubled-resolution sizes.
WINDOW_TEXTS = {
    ("300", 2048, 1536): ["3.145728", "17", "13", "17.3397333333333", "13.0048", "600", "8", "6"],
    (" 300\t", 2048, 1536): ["3.145728", "17", "13", "17.3397333333333", "13.0048", "600", "8",
                             "6"],
    ("72", 2048, 1536): ["3.145728", "72", "54", "72.2488888888889", "54.1866666666667", "144",
                         "36", "27"],
    ("2.5", 2048, 1536): ["3.145728", "2080", "1560", "2080.768", "1560.576", "5", "1040", "780"],
    ("300", 3024, 4032): ["12.192768", "25", "34", "25.6032", "34.1376", "600", "12", "17"],
    # Exact whole sizes that the division leaves a hair below: whole in every field.
    ("254", 5000, 2500): ["12.5", "50", "25", "50", "25", "508", "25", "12"],
    ("127", 350, 700): ["0.245", "7", "14", "7", "14", "254", "3", "7"],
}

REASONS = {
    "not a picture": "This is not a picture, or a picture in a format that cannot be read.",
    "no such file": "There is no such file.",
    "no permission": "No permission to read this file.",
    "not local": "This is not a file on this computer: only local files are opened.",
    "malformed": "The file's address is malformed.",
    "damaged": "The picture's header is damaged: the file is corrupt or was not written to the end.",
    "not a file": "This is not a file but a folder, a device or a pipe: such things are not opened.",
    "whole file": "This picture's size cannot be known without reading the whole file, and the "
                  "file is too large.",
    "folder not readable": "No permission to read this folder.",
    "folder not entered": "No permission to enter this folder: its files cannot be read.",
}


def fail(message):
    print(f"FAIL [{case}]: {message}")
    sys.exit(1)


def expect_eq(what, actual, expected):
    if actual != expected:
        fail(f"{what}: got {actual!r}, expected {expected!r}")


# Root may read and enter any file and folder: where the test runs as root, the program runs
# without those rights (as another user it would not reach the test's own folders).
AS_OWNER = (["setpriv", "--bounding-set=-dac_override,-dac_read_search"] if os.getuid() == 0
            else [])


def command(*arguments):
    return emulator + [program, "--sizes", *arguments]


def run(*arguments, prefix=(), env=None, cwd=None):
    result = subprocess.run(list(prefix) + command(*arguments), capture_output=True, env=env,
                            cwd=cwd)
    return result.returncode, result.stdout, result.stderr.decode()


def records(tsv, how=False):
    """The TSV's records as lists of fields, after checking its line of headings; with `how`, what
    each was worked out with (HOW_FIELDS) too."""
    lines = tsv.decode("utf-8", "surrogateescape").split("\n")
    expect_eq("the headings", lines[0], HEADINGS)
    expect_eq("the end of the output", lines[-1], "")
    rows = [line.split("\t") for line in lines[1:-1]]
    for row in rows:
        expect_eq(f"fields of {row[0]!r}", len(row), len(FIELDS) + len(HOW_FIELDS))
    return rows if how else [row[:len(FIELDS)] for row in rows]


def json_records(out):
    """The JSON records, each number as ("integer", digits) or ("number", digits) as written, so
    that the window's digits are seen whole and a string holding digits is not taken for one."""
    return [json.loads(line, parse_int=lambda digits: ("integer", digits),
                       parse_float=lambda digits: ("number", digits))
            for line in out.decode("utf-8").splitlines()]


def json_number(text):
    """A JSON record's value for one of the window's number texts: null for what is no number."""
    if text in ("+Inf", "-Inf", "Nan"):
        return None
    return ("integer" if text.lstrip("-").isdigit() else "number", text)


def complaint(name, reason):
    return f"quillfen: {name}: {REASONS[reason]}\n"


def gray_picture(width, height, suffix):
    """A gray picture of width x height that ImageMagick writes in the format the suffix names.
    A large one takes it a second, and every build's tests run on the same pictures: each is made
    once, beside them."""
    folder = os.path.join(pictures, "gray")
    name = os.path.join(folder, f"{width}x{height}.{suffix}")
    if not os.path.exists(name):
        os.makedirs(folder, exist_ok=True)
        # Written under a name of its own and then renamed, as two cases may want it at once.
        part = os.path.join(folder, f"{os.getpid()}-{width}x{height}.{suffix}")
        subprocess.run(["convert", "-size", f"{width}x{height}", "xc:gray", part], check=True)
        os.replace(part, name)
    return name


def gray_pictures(width, height):
    """A picture of width x height in each format of ours, and a GIF for gdk-pixbuf's loader."""
    return [gray_picture(width, height, suffix) for suffix in ["jpg", "png", "tif", "webp", "gif"]]


def check_records():
    # Each format at 300 dpi, and a JPEG at each resolution: the window's texts for the same
    # inputs.
    names = gray_pictures(2048, 1536)
    cases = [(name, "300") for name in names]
    cases += [(names[0], resolution) for resolution in [" 300\t", "72", "2.5"]]
    for name, resolution in cases:
        status, out, err = run("--dpi", resolution, name)
        expect_eq(f"{name} at {resolution!r}: status and errors", (status, err), (0, ""))
        expect_eq(f"{name} at {resolution!r}", records(out),
                  [[name, "2048", "1536"] + WINDOW_TEXTS[(resolution, 2048, 1536)]])
    # The Russian locale's decimal comma changes nothing.
    russian = dict(os.environ, LC_ALL="ru_RU.UTF-8")
    name = names[0]
    status, out, err = run("--dpi", "2.5", name, env=russian)
    expect_eq("in the Russian locale", (status, err, records(out)),
              (0, "", [[name, "2048", "1536"] + WINDOW_TEXTS[("2.5", 2048, 1536)]]))
    # Stored 4032 x 3024 with orientation 6, as a phone writes it: seen upright. No --dpi: 300.
    phone = os.path.join(pictures, "phone.jpg")
    status, out, err = run(phone)
    expect_eq("phone.jpg", records(out), [[phone, "3024", "4032"] + WINDOW_TEXTS[("300", 3024, 4032)]])
    for resolution, width, height in [("254", 5000, 2500), ("127", 350, 700)]:
        name = gray_picture(width, height, "png")
        status, out, err = run("--dpi", resolution, "--json", name)
        [record] = json_records(out)
        expect_eq(f"{name} at {resolution} dpi",
                  (status, err, [record[field] for field in FIELDS + HOW_FIELDS]),
                  (0, "", [name, ("integer", str(width)), ("integer", str(height))] +
                   [json_number(text) for text in WINDOW_TEXTS[(resolution, width, height)]] +
                   [("integer", resolution), "PNG", False]))


def check_orientation():
    # Name, size as shown, the format read and whether the orientation turned it.
    cases = [(f"orientation-{n}.jpg", 400, 100, "JPEG", "false") for n in (1, 3)]
    cases += [(f"orientation-{n}.jpg", 100, 400, "JPEG", "true") for n in (5, 6, 7, 8)]
    cases += [("picture.png", 300, 200, "PNG", "false"),
              ("orientation-6.png", 200, 300, "PNG", "true"),
              ("orientation-6-after-pixels.png", 400, 100, "PNG", "false"),
              ("little-endian.tif", 320, 240, "TIFF", "false"),
              ("big-endian-orientation-6.tif", 240, 320, "TIFF", "true"),
              ("orientation-6.webp", 100, 400, "WebP", "true"),
              ("picture.xpm", 30, 20, "XPM", "false"), ("picture.gif", 64, 48, "GIF", "false"),
              ("exif-after-frame.jpg", 100, 400, "JPEG", "true"),
              ("bigtiff-big-endian-orientation-6.tif", 40, 64, "BigTIFF", "true"),
              ("picture.psd", 64, 40, "PSD", "false"), ("picture.psb", 64, 40, "PSB", "false"),
              ("ios-cgbi.png", 64, 40, "PNG", "false")]
    names = [name for name, *_ in cases]
    status, out, err = run(*names, cwd=pictures)
    expect_eq("status and errors", (status, err), (0, ""))
    expect_eq("names, widths, heights, formats and turns",
              [row[:3] + row[-2:] for row in records(out, how=True)],
              [[name, str(width), str(height), format, turned]
               for name, width, height, format, turned in cases])


def check_failures():
    cases = [("missing.jpg", "no such file"), ("text.jpg", "not a picture"),
             ("truncated.jpg", "damaged"), ("truncated.png", "damaged"),
             ("pipe.jpg", "not a file"), ("device.jpg", "not a file"),
             ("unreadable.jpg", "no permission"), ("large.svg", "whole file"),
             ("https://example.invalid/photo.jpg", "not local"), ("file:photo.jpg", "malformed")]
    for name, reason in cases:
        status, out, err = run(name, prefix=AS_OWNER, cwd=pictures)
        expect_eq(f"{name}: status", status, 1)
        expect_eq(f"{name}: standard error", err, complaint(name, reason))
        expect_eq(f"{name}: records", records(out), [])
    # A folder that may not be read, named and met in a walk.
    closed = os.path.join(work, "outer", "closed")
    os.makedirs(closed)
    os.chmod(closed, 0)
    for arguments, name in [(["outer/closed"], "outer/closed"), (["-r", "outer"], "outer/closed")]:
        status, out, err = run(*arguments, prefix=AS_OWNER, cwd=work)
        expect_eq(f"{arguments}: status and errors", (status, err),
                  (1, complaint(name, "folder not readable")))
    os.chmod(closed, 0o700)
    # The run goes on after a failure, and the lines keep the names' order.
    status, out, err = run("picture.png", "missing.jpg", "small.xpm", "text.jpg", cwd=pictures)
    expect_eq("mixed: status", status, 1)
    expect_eq("mixed: records", [row[0] for row in records(out)], ["picture.png", "small.xpm"])
    expect_eq("mixed: standard error", err,
              complaint("missing.jpg", "no such file") + complaint("text.jpg", "not a picture"))
    # In a folder, what is not a picture (text.jpg, empty.png) is passed over, and what is not a
    # file (pipe.jpg, device.jpg, folder.jpg) is neither opened nor reported; a damaged picture
    # is reported.
    status, out, err = run(".", prefix=AS_OWNER, cwd=pictures)
    expect_eq("the folder: status", status, 1)
    names = [row[0] for row in records(out)]
    expect_eq("the folder's records, in order", names, sorted(names))
    for left_out in ["./text.jpg", "./empty.png", "./pipe.jpg", "./device.jpg", "./folder.jpg"]:
        if left_out in names or left_out in err:
            fail(f"the folder: {left_out} is not left out")
    reported = {}
    for line in err.splitlines():
        _, name, reason = line.split(": ", 2)
        reported[name] = reason
    # (The HEIF and raw files among them are pictures only where their reader modules are built.)
    expected = {"./huge-claim.xpm": "damaged", "./large.svg": "whole file",
                "./not-numbers.xpm": "damaged", "./too-few-values.xpm": "damaged",
                "./too-long-number.xpm": "damaged", "./truncated.jpg": "damaged",
                "./truncated.png": "damaged", "./truncated.tif": "damaged",
                "./truncated.webp": "damaged", "./unreadable.jpg": "no permission"}
    for name, reason in expected.items():
        expect_eq(f"the folder: {name}", reported.get(name), REASONS[reason])
    # (A damaged file's reason may end with what its library said, in brackets.)
    for name, reason in reported.items():
        calm = reason.startswith(REASONS["damaged"]) or reason == REASONS["whole file"]
        if not calm and name not in expected:
            fail(f"the folder: {name} reported: {reason}")


def check_library_messages():
    # gdk-pixbuf's TGA and PNM loaders warn on standard error about files they read; a TGA cut
    # short in its pixels still goes to one. Nothing of that reaches standard error, also when
    # the files are read on several threads at once.
    names = ["large.tga", "large.ppm", "truncated.tga"] * 8
    status, out, err = run(*names, cwd=pictures)
    expect_eq("status and errors", (status, err), (0, ""))
    expect_eq("names, widths and heights", [row[:3] for row in records(out)],
              [[name, "200", "200"] for name in names])
    # libjxl says on standard error why it cannot read a file: that becomes part of the file's
    # one line.
    status, out, err = run("bad-fields.jxl", cwd=pictures)
    start = complaint("bad-fields.jxl", "damaged")[:-1] + " (libjxl: "
    if status != 1 or not err.startswith(start) or not err.endswith(")\n") or err.count("\n") != 1:
        fail(f"a JPEG XL file that libjxl fails on: status {status}, standard error {err!r}")


def check_folders():
    top = os.path.join(work, "top")
    os.makedirs(os.path.join(top, "sub", "deeper"))
    shutil.copy(os.path.join(pictures, "picture.png"), os.path.join(top, "b.png"))
    shutil.copy(os.path.join(pictures, "orientation-1.jpg"), os.path.join(top, "a.jpg"))
    shutil.copy(os.path.join(pictures, "lossy.webp"), os.path.join(top, "sub", "c.webp"))
    shutil.copy(os.path.join(pictures, "small.xpm"), os.path.join(top, "sub", "deeper", "d.xpm"))
    shutil.copy(os.path.join(pictures, "picture.png"), os.path.join(top, ".hidden.png"))
    with open(os.path.join(top, "notes.txt"), "w") as notes:
        notes.write("not a picture\n")
    os.symlink("..", os.path.join(top, "sub", "deeper", "up"))  # a loop
    os.symlink(top, os.path.join(top, "sub", "top"))  # another
    os.symlink("sub", os.path.join(top, "link"))  # the same folder again, met first
    os.symlink("nowhere", os.path.join(top, "dangling.jpg"))
    # Links met in the walk are passed over, as find and fd do, unless --follow is given.
    status, out, err = run("--recursive", "top", cwd=work)
    expect_eq("--recursive: status and errors", (status, err), (0, ""))
    expect_eq("--recursive: each picture once, by name", [row[0] for row in records(out)],
              ["top/a.jpg", "top/b.png", "top/sub/c.webp", "top/sub/deeper/d.xpm"])
    status, out, err = run("--recursive", "--follow", "top", cwd=work)
    expect_eq("--follow: status and errors", (status, err), (0, ""))
    expect_eq("--follow: each picture once, by name", [row[0] for row in records(out)],
              ["top/a.jpg", "top/b.png", "top/link/c.webp", "top/link/deeper/d.xpm"])
    status, out, err = run("top/", "top/link", cwd=work)
    expect_eq("without --recursive: status and errors", (status, err), (0, ""))
    expect_eq("without --recursive: the folders' own pictures", [row[0] for row in records(out)],
              ["top/a.jpg", "top/b.png", "top/link/c.webp"])
    # A named file counts however it is named, and a hidden one too when named.
    status, out, err = run("-r", "top/.hidden.png", "top/notes.txt", cwd=work)
    expect_eq("named: status", status, 1)
    expect_eq("named: records", [row[0] for row in records(out)], ["top/.hidden.png"])
    expect_eq("named: standard error", err, complaint("top/notes.txt", "not a picture"))


# Names that a table, a TSV reader and a JSON reader must each take whole.
ODD_NAMES = [b"tab\there.png", b"new\nline.png", b"back\\slash.png", b"\x1b[31mred.png",
             b"not utf-8 \xff\xfe.png", "фото 1.png".encode(), b"\xe2\x80\xaeevil.png",
             b"bell\x07.png", b"c1 \xc2\x9b.png"]
TSV_NAMES = [b"tab\\there.png", b"new\\nline.png", b"back\\\\slash.png", b"\\x1B[31mred.png",
             b"not utf-8 \xff\xfe.png", "фото 1.png".encode(), b"\xe2\x80\xaeevil.png",
             b"bell\\x07.png", b"c1 \xc2\x9b.png"]
TERMINAL_NAMES = [b"tab\\there.png", b"new\\nline.png", b"back\\\\slash.png", b"\\x1B[31mred.png",
                  b"not utf-8 \\xFF\\xFE.png", "фото 1.png".encode(), b"\\u{202E}evil.png",
                  b"bell\\x07.png", b"c1 \\u{9B}.png"]


def make_odd_names():
    folder = os.path.join(work, "odd").encode()
    os.makedirs(folder)
    for name in ODD_NAMES:
        shutil.copy(os.path.join(pictures, "picture.png").encode(), os.path.join(folder, name))
    return folder


def check_forms():
    folder = make_odd_names()
    # Not a terminal: TSV, with tab, newline and backslash escaped and other bytes as they are.
    status, out, err = run(b".", cwd=folder)
    expect_eq("TSV: status and errors", (status, err), (0, ""))
    lines = out.split(b"\n")
    expect_eq("TSV: names", sorted(line.split(b"\t")[0] for line in lines[1:-1]),
              sorted(b"./" + name for name in TSV_NAMES))
    expect_eq("--tsv off a terminal is the same", run("--tsv", b".", cwd=folder)[1], out)
    # JSON: one object a line, every number the window's digits; a name that is not UTF-8 comes
    # back whole from its base64.
    status, out, err = run("--json", b".", cwd=folder)
    expect_eq("JSON: status and errors", (status, err), (0, ""))
    objects = json_records(out)
    names = []
    for record in objects:
        name = record["name"].encode()
        if "name_bytes" in record:
            name = base64.b64decode(record["name_bytes"])
            if "\ufffd" not in record["name"]:
                fail(f"JSON: {record['name']!r} does not show its undecodable bytes")
        names.append(name)
        expect_eq(f"JSON: the fields of {name!r}", list(record)[-13:], FIELDS[1:] + HOW_FIELDS)
        expect_eq(f"JSON: the values of {name!r}",
                  [record[field] for field in FIELDS[1:] + HOW_FIELDS],
                  [("integer", "300"), ("integer", "200"), ("number", "0.06"), ("integer", "2"),
                   ("integer", "1"), ("number", "2.54"), ("number", "1.69333333333333"),
                   ("integer", "600"), ("integer", "1"), ("integer", "0"), ("integer", "300"),
                   "PNG", False])
    expect_eq("JSON: names", sorted(names), sorted(b"./" + name for name in ODD_NAMES))
    if any(byte < 0x20 for byte in out.replace(b"\n", b"")):
        fail("JSON: a control byte in the output")
    # A terminal wide enough for the precise size: a table, every name on its line with its
    # control characters shown escaped.
    status, table = on_terminal(["."], cwd=folder, columns=160)
    expect_eq("table: status", status, 0)
    check_terminal_safe("table", table)
    rows = table.split(b"\r\n")
    expect_eq("table: lines", len(rows), len(ODD_NAMES) + 2)
    start = rows[0].index(b"picture")
    expect_eq("table: headings", rows[0].split(),
              [b"pixels", b"MP", b"cm", b"at", b"300", b"precise", b"cm", b"at", b"600", b"dpi",
               b"format", b"picture"])
    expect_eq("table: names", sorted(row[start:] for row in rows[1:-1]),
              sorted(b"./" + name for name in TERMINAL_NAMES))
    for row in rows[1:-1]:
        expect_eq(f"table: {row!r}", row[:start].split(),
                  [b"300", b"x", b"200", b"0.06", b"2", b"x", b"1", b"2.54", b"x",
                   b"1.69333333333333", b"1", b"x", b"0", b"PNG"])
    # --tsv on a terminal: names escaped as on the table.
    status, tsv = on_terminal(["--tsv", "."], cwd=folder)
    check_terminal_safe("--tsv on a terminal", tsv)
    expect_eq("--tsv on a terminal: names",
              sorted(row.split(b"\t")[0] for row in tsv.split(b"\r\n")[1:-1]),
              sorted(b"./" + name for name in TERMINAL_NAMES))
    # Standard error on a terminal, as the user sees it.
    status, said = on_terminal([b"missing \x1b]0;title\x07.jpg"])
    check_terminal_safe("an error line", said)
    expect_eq("an error line", said.decode().split("\r\n")[1:],
              ["quillfen: missing \\x1B]0;title\\x07.jpg: " + REASONS["no such file"], ""])
    # A name that looks like an option (a file named so, from a `*`) is refused by name.
    status, said = on_terminal([b"--\x1b]0;title\x07"])
    check_terminal_safe("the refusal of an unknown option", said)
    expect_eq("the refusal's status", status, 2)
    # So does the window's command line, before it opens any display.
    window = subprocess.run(emulator + [program, b"--\x1b]0;title\x07"], capture_output=True)
    check_terminal_safe("the window's refusal", window.stderr)
    expect_eq("the window's refusal's status", window.returncode, 1)


def check_terminal_safe(what, output):
    for byte in [0x1b, 0x07, 0x9b]:
        if byte in output:
            fail(f"{what}: byte {byte:#x} reached the terminal: {output!r}")
    if b"\xe2\x80\xae" in output:
        fail(f"{what}: a reordering mark reached the terminal")


def on_terminal(arguments, cwd=None, columns=80, env=None, prefix=()):
    """Runs the program with a terminal `columns` wide for its standard streams; its status and
    all it wrote."""
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        if cwd:
            os.chdir(cwd)
        arguments = list(prefix) + command(*arguments)
        os.execvpe(arguments[0], arguments, env or os.environ)
    output = b""
    while True:
        try:
            got = os.read(master, 65536)
        except OSError:  # the terminal's other side is closed: the program has ended
            break
        if not got:
            break
        output += got
    _, status = os.waitpid(pid, 0)
    os.close(master)
    return os.waitstatus_to_exitcode(status), output


def check_resolution():
    # A resolution that gives no finite size above zero is refused before any picture is read,
    # whichever way the option is written.
    picture = os.path.join(pictures, "picture.png")
    above_zero = "--dpi must be a number above zero, not "
    for resolution, message in [("abc", above_zero + '"abc"'),
                                ("300,5", above_zero + '"300,5"'),
                                ("", above_zero + '""'),
                                ("\x1b[31m", above_zero + '"\\x1B[31m"'),
                                ("0", above_zero + '"0"'),
                                ("-0", above_zero + '"-0"'),
                                ("-5", above_zero + '"-5"'),
                                ("1e-400", above_zero + '"1e-400"'),
                                ("inf", above_zero + '"inf"'),
                                ("nan", above_zero + '"nan"'),
                                ("1e400", "--dpi 1e400 is too large: twice it is beyond the "
                                          "largest number"),
                                ("1e308", "--dpi 1e308 is too large: twice it is beyond the "
                                          "largest number"),
                                ("9e307", "--dpi 9e307 is too large: twice it is beyond the "
                                          "largest number")]:
        for arguments in [["--dpi", resolution], [f"--dpi={resolution}"]]:
            status, out, err = run(*arguments, picture)
            expect_eq(f"{arguments}", (status, out, err),
                      (2, b"", f"quillfen: {message}\nRun 'quillfen --help' to see the options.\n"))
    # The command line.
    forms_clash = "--table, --tsv and --json do not go together"
    print_size = ("--print-size must be WIDTHxHEIGHT in centimetres above zero (such as 20x30) or "
                  "A3, A4, A5, A6, not ")
    for arguments, message in [(["--tsv", "--json", picture], forms_clash),
                               (["--table", "--tsv", picture], forms_clash),
                               ([], "--sizes needs a picture or a folder"),
                               (["-0", picture], "--null works only with --files-from"),
                               (["--print-size", "20x", picture], print_size + '"20x"'),
                               (["--print-size", "0x30", picture], print_size + '"0x30"'),
                               (["--print-size", "A7", picture], print_size + '"A7"'),
                               (["--no-such-option", picture], "Unknown option --no-such-option")]:
        status, out, err = run(*arguments)
        expect_eq(f"{arguments}", (status, out, err),
                  (2, b"", f"quillfen: {message}\nRun 'quillfen --help' to see the options.\n"))


def check_no_display():
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
    status, out, err = run("--json", os.path.join(pictures, "phone.jpg"), env=env)
    expect_eq("without a display: status and errors", (status, err), (0, ""))
    [record] = json_records(out)
    expect_eq("without a display: the record", [record[field] for field in FIELDS[1:]],
              [("integer", "3024"), ("integer", "4032")] +
              [json_number(text) for text in WINDOW_TEXTS[("300", 3024, 4032)]])
    # The window's help, without a display, names the terminal mode's options; its own help too.
    for arguments in [[program, "--help"], [program, "--sizes", "--help"]]:
        result = subprocess.run(emulator + arguments, capture_output=True, env=env)
        expect_eq(f"{arguments[1:]}: status and errors", (result.returncode, result.stderr), (0, b""))
        for option in [b"--sizes", b"--dpi=DPI", b"-r, --recursive", b"-L, --follow",
                       b"-x, --one-file-system", b"--tsv", b"--json"]:
            if option not in result.stdout:
                fail(f"{arguments[1:]} does not name {option}")
    # --dpi without --sizes is the window's resolution: the window goes on to look for a display.
    # (The window's program tests see it start with that resolution.)
    result = subprocess.run(emulator + [program, "--dpi", "3", "x.png"], capture_output=True, env=env)
    if result.returncode != 1 or b"cannot open display" not in result.stderr:
        fail(f"--dpi without --sizes: status {result.returncode}, {result.stderr!r}")
    result = subprocess.run(emulator + [program, "--json", "x.png"], capture_output=True, env=env)
    expect_eq("--json without --sizes", (result.returncode, result.stderr.decode()),
              (1, "quillfen: --json works only with --sizes\nRun 'quillfen --help' to see the options.\n"))


def russian_plural(n):
    """Which of Russian's three plural forms goes with the count n: 1, 21 ...; 2-4, 22-24 ...;
    the rest."""
    if n % 10 == 1 and n % 100 != 11:
        return 0
    return 1 if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14 else 2


# What the terminal mode writes in each language, for the same runs. The progress line's words
# agree with a count: how many were read while the walk goes on, how many there are after.
LANGUAGES = {
    "C": {
        "not a picture": "quillfen: text.jpg: This is not a picture, or a picture in a format "
                         "that cannot be read.",
        "folder not readable": "quillfen: closed: No permission to read this folder.",
        "unknown option": "quillfen: Unknown option --no-such-option",
        "missing argument": "quillfen: Missing argument for --dpi",
        "not a number": 'quillfen: --dpi must be a number above zero, not "abc"',
        "too large": "quillfen: --dpi 1e400 is too large: twice it is beyond the largest number",
        "forms": "quillfen: --table, --tsv and --json do not go together",
        "print size": "quillfen: --print-size must be WIDTHxHEIGHT in centimetres above zero (such "
                      'as 20x30) or A3, A4, A5, A6, not "A7"',
        "see the options": "Run 'quillfen --help' to see the options.",
        "headings": ["pixels", "MP", "cm at 300", "at 600 dpi", "picture"],
        "print headings": ["pixels", "MP", "cm at 300", "at 600 dpi", "dpi for A4", "picture"],
        "print cell": "24 low",
        "closed": "quillfen: write error: Bad file descriptor",
        "full": "quillfen: write error: No space left on device",
        "found so far": lambda read, found:
            f"{read} file{'' if read == 1 else 's'} read, {found} found so far",
        "walked": lambda read, found: f"{read} of {found} file{'' if found == 1 else 's'} read",
    },
    "ru_RU.UTF-8": {
        "not a picture": "quillfen: text.jpg: Это не изображение, или изображение в формате, "
                         "который не удаётся прочитать.",
        "folder not readable": "quillfen: closed: Нет прав на чтение этой папки.",
        "unknown option": "quillfen: Неизвестный параметр --no-such-option",
        "missing argument": "quillfen: Отсутствует аргумент для --dpi",
        "not a number": "quillfen: --dpi должно быть числом больше нуля, а не «abc»",
        "too large": "quillfen: --dpi 1e400 слишком велико: удвоенное значение больше наибольшего "
                     "числа",
        "forms": "quillfen: --table, --tsv и --json несовместимы",
        "print size": "quillfen: --print-size должно быть ШИРИНАxВЫСОТА в сантиметрах больше нуля "
                      "(например, 20x30) или A3, A4, A5, A6, а не «A7»",
        "see the options": "Запустите «quillfen --help», чтобы увидеть параметры.",
        "headings": ["пиксели", "Мп", "см при 300", "при 600 dpi", "снимок"],
        "print headings": ["пиксели", "Мп", "см при 300", "при 600 dpi", "dpi для A4", "снимок"],
        "print cell": "24 мало",
        "closed": "quillfen: ошибка записи: Неправильный дескриптор файла",
        "full": "quillfen: ошибка записи: На устройстве не осталось свободного места",
        "found so far": lambda read, found:
            ["прочитан {} файл, пока найдено {}", "прочитано {} файла, пока найдено {}",
             "прочитано {} файлов, пока найдено {}"][russian_plural(read)].format(read, found),
        "walked": lambda read, found:
            ["прочитано {} из {} файла", "прочитано {} из {} файлов",
             "прочитано {} из {} файлов"][russian_plural(found)].format(read, found),
    },
}


def cells(row):
    """A table's row as its cells, which two blanks or more part."""
    return re.split(r"\s{2,}", row.strip())


def check_one_language(what, lines, language, given=()):
    """Every line is in `language`: none has a Cyrillic letter in English; in Russian, each has
    one, and no English word is left outside what was `given` on the command line, the options,
    the program's name and the units."""
    for line in lines:
        for argument in given:
            line = line.replace(argument, "")
        cyrillic = any("\u0400" <= c <= "\u04ff" for c in line)
        if language == "C" and cyrillic:
            fail(f"{what}: a Russian line in English: {line!r}")
        if language != "C" and line.strip():
            words = re.sub(r"--?[a-z][a-z-]*(=[A-Z]+)?|quillfen|find|dpi|DPI|JSON|TSV", "", line)
            english = re.findall(r"[A-Za-z]{2,}", words)
            if not cyrillic or english:
                fail(f"{what}: an English line in Russian: {line!r}")


def check_language():
    # Through a pipe and on a terminal, in English and in Russian: the help, the refusals of the
    # command line and of the resolution, a file that is not a picture, a folder that cannot be
    # read, and the table's headings.
    closed = os.path.join(work, "closed")
    os.makedirs(closed, mode=0)
    shutil.copy(os.path.join(pictures, "text.jpg"), work)
    shutil.copy(os.path.join(pictures, "picture.png"), work)
    for language, texts in LANGUAGES.items():
        env = dict(os.environ, LANG=language)
        see = texts["see the options"]
        cases = [(["--help"], 0, None),
                 (["--no-such-option", "picture.png"], 2, [texts["unknown option"], see]),
                 (["picture.png", "--dpi"], 2, [texts["missing argument"], see]),
                 (["--tsv", "--json", "picture.png"], 2, [texts["forms"], see]),
                 (["--dpi", "abc", "picture.png"], 2, [texts["not a number"], see]),
                 (["--dpi", "1e400", "picture.png"], 2, [texts["too large"], see]),
                 (["--print-size", "A7", "picture.png"], 2, [texts["print size"], see]),
                 (["text.jpg"], 1, [texts["not a picture"]]),
                 (["closed"], 1, [texts["folder not readable"]])]
        for arguments, status, expected in cases:
            what = f"{language}, {' '.join(arguments)}"
            got, out, err = run(*arguments, env=env, cwd=work, prefix=AS_OWNER)
            expect_eq(f"{what}: status", got, status)
            if expected is None:  # the help, on standard output
                lines = out.decode().splitlines()
                if len(lines) < 20:
                    fail(f"{what}: {lines}")
            else:
                lines = err.splitlines()
                expect_eq(what, lines, expected)
            check_one_language(f"{what} through a pipe", lines, language, arguments)
            got, said = on_terminal(arguments, cwd=work, env=env, prefix=AS_OWNER)
            said_lines = said.decode().split("\r\n")
            expect_eq(f"{what} on a terminal: status", got, status)
            if status == 1:  # the run went ahead: the table's headings come first
                expect_eq(f"{what}: the table's headings", cells(said_lines.pop(0)),
                          texts["headings"])
            if expected is not None:
                expect_eq(f"{what} on a terminal", said_lines, expected + [""])
            check_one_language(f"{what} on a terminal", said_lines, language, arguments)
        # Standard output closed, or on a full disk (the system's own words for the error).
        process = subprocess.run(command("picture.png"), stderr=subprocess.PIPE, env=env,
                                 cwd=work, preexec_fn=lambda: os.close(1))
        expect_eq(f"{language}: closed output", process.stderr.decode().splitlines(),
                  [texts["closed"]])
        with open("/dev/full", "wb") as full:
            process = subprocess.run(command("picture.png"), stdout=full, stderr=subprocess.PIPE,
                                     env=env, cwd=work)
        expect_eq(f"{language}: a full disk", process.stderr.decode().splitlines(),
                  [texts["full"]])
        got, table = on_terminal(["picture.png"], cwd=work, env=env)
        rows = table.decode().split("\r\n")
        expect_eq(f"{language}: the table's headings", cells(rows[0]), texts["headings"])
        expect_eq(f"{language}: the table's columns", rows[1].split()[:7],
                  ["300", "x", "200", "0.06", "2", "x", "1"])
        # The print's resolution: 200 pixels along A4's 21 cm is 24.19 dpi, fewer than along its
        # 29.7 cm (25.66), and below 300.
        got, table = on_terminal(["--print-size", "A4", "picture.png"], cwd=work, env=env)
        rows = table.decode().split("\r\n")
        expect_eq(f"{language}: the table's headings with --print-size", cells(rows[0]),
                  texts["print headings"])
        expect_eq(f"{language}: the print's resolution", cells(rows[1])[4], texts["print cell"])
        check_one_language(f"{language}: a table with --print-size", rows[:2], language,
                           ["picture.png", "A4"])
    os.chmod(closed, 0o700)


def last_progress_line(master):
    """The first whole progress line that the terminal shows: the text between the first two
    line starts after it."""
    seen = b""
    while True:
        seen += os.read(master, 4096)
        parts = seen.split(b"\r\x1b[K")
        if len(parts) >= 3 and parts[1]:
            return parts[1].decode()


def check_language_progress():
    # The progress line in English and in Russian, with its numbers: while the walk goes on (a
    # folder of 20 000 files, whose walk waits for standard output, which is not read) and after
    # it (some 3000 files named, in counts that take each of Russian's plural forms).
    folder = os.path.join(work, "many")
    os.makedirs(folder)
    picture = shutil.copy(os.path.join(pictures, "picture.png"), work)
    for i in range(20000):
        os.link(picture, os.path.join(folder, f"{i:05}.png"))
    for language, texts in LANGUAGES.items():
        runs = [("found so far", [folder])]
        runs += [("walked", [picture] * count) for count in (3001, 3002, 3005)]
        for form, names in runs:
            read_end, write_end = os.pipe()
            pid, master = pty.fork()
            if pid == 0:
                os.dup2(write_end, 1)
                os.execvpe(command()[0], command(*names), dict(os.environ, LANG=language))
            os.close(write_end)
            line = last_progress_line(master)
            os.kill(pid, signal.SIGTERM)
            os.waitpid(pid, 0)
            os.close(master)
            os.close(read_end)
            numbers = [int(number) for number in re.findall(r"[0-9]+", line)]
            if len(numbers) != 2:
                fail(f"{language}, {form}: {line!r}")
            expect_eq(f"{language}, {form}", line, texts[form](*numbers))
            check_one_language(f"{language}, {form}", [line], language)


def many_names():
    """The same picture named 3000 times through a long path: far more than a pipe holds."""
    folder = os.path.join(work, "a folder with a long name " + "x" * 150)
    os.makedirs(folder)
    picture = os.path.join(folder, "picture.png")
    shutil.copy(os.path.join(pictures, "picture.png"), picture)
    return [picture] * 3000


def check_interrupt(ending_signal):
    # Standard output is a pipe that is not read, so the run waits on it; standard error and the
    # controlling terminal are a terminal, where the progress line shows and Ctrl+C is typed.
    names = many_names()
    read_end, write_end = os.pipe()
    pid, master = pty.fork()
    if pid == 0:
        os.dup2(write_end, 1)
        os.execvp(command()[0], command(*names))
    os.close(write_end)
    seen = b""
    while b" files read" not in seen:  # the progress line, once the run has lasted a second
        seen += os.read(master, 4096)
    if ending_signal == signal.SIGINT:  # Ctrl+C, typed
        os.write(master, bytes([termios.tcgetattr(master)[6][termios.VINTR][0]]))
    else:
        os.kill(pid, ending_signal)
    _, status = os.waitpid(pid, 0)
    if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != ending_signal:
        fail(f"not ended by {ending_signal!r}: status {status:#x}")
    # Whatever is written is whole records, and the progress line was cleared.
    fcntl.fcntl(read_end, fcntl.F_SETFL, os.O_NONBLOCK)
    out = b""
    while True:
        try:
            got = os.read(read_end, 65536)
        except BlockingIOError:
            break
        if not got:
            break
        out += got
    rows = records(out)
    if not 0 < len(rows) < len(names):
        fail(f"{len(rows)} records written")
    expect_eq("each record", set(tuple(row) for row in rows),
              {(names[0], "300", "200", "0.06", "2", "1", "2.54", "1.69333333333333", "600", "1",
                "0")})
    try:
        while True:
            got = os.read(master, 4096)
            if not got:
                break
            seen += got
    except OSError:
        pass
    if not seen.endswith(b"\r\x1b[K"):
        fail(f"the progress line was not cleared: {seen[-80:]!r}")


def check_closed_output():
    # Standard output closed, or failing: one line on standard error, and status 2.
    c_locale = dict(os.environ, LC_ALL="C.UTF-8")
    picture = os.path.join(pictures, "picture.png")
    process = subprocess.run(command(picture), stderr=subprocess.PIPE, env=c_locale,
                             preexec_fn=lambda: os.close(1))
    expect_eq("closed: status and errors", (process.returncode, process.stderr),
              (2, b"quillfen: write error: Bad file descriptor\n"))
    with open("/dev/full", "wb") as full:
        process = subprocess.run(command(picture), stdout=full, stderr=subprocess.PIPE,
                                 env=c_locale)
    expect_eq("full: status and errors", (process.returncode, process.stderr),
              (2, b"quillfen: write error: No space left on device\n"))
    # A reader that takes one line and goes: the program ends quietly, by SIGPIPE, even when it
    # was started with SIGPIPE ignored or blocked (both stay so across exec).
    names = many_names()
    for started_with in (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN),
                         lambda: signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGPIPE])):
        process = subprocess.Popen(command(*names), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, restore_signals=False,
                                   preexec_fn=started_with)
        expect_eq("the first line", process.stdout.readline().decode().rstrip("\n"), HEADINGS)
        process.stdout.close()
        err = process.stderr.read()
        expect_eq("status and errors", (process.wait(), err), (-signal.SIGPIPE, b""))


def wait_until_pipe_holds(read_end, size):
    """Waits until the pipe holds at least `size` bytes that nobody has read."""
    held = bytearray(4)
    while True:
        fcntl.ioctl(read_end, termios.FIONREAD, held)
        if int.from_bytes(held, sys.byteorder) >= size:
            return
        select.select([], [], [], 0.01)


def read_all(read_end):
    out = b""
    while True:
        got = os.read(read_end, 65536)
        if not got:
            return out
        out += got


def check_hang_up_ignored():
    # Started with SIGHUP ignored (nohup, or a job that outlives its ssh session): a hang-up in
    # the middle of the run leaves it running, and it finishes.
    names = many_names()
    read_end, write_end = os.pipe()
    process = subprocess.Popen(command(*names), stdout=write_end, restore_signals=False,
                               preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
    os.close(write_end)
    wait_until_pipe_holds(read_end, 32768)  # the run is under way, and waits for its reader
    process.send_signal(signal.SIGHUP)
    rows = records(read_all(read_end))
    expect_eq("status and records", (process.wait(), len(rows)), (0, len(names)))


def check_interrupt_long_record():
    # A record longer than a pipe takes at once (a path of 1250 control bytes, escaped to four
    # times that), into a pipe of 4 KiB that is not read: SIGTERM while the program waits to
    # write it ends the run at once.
    folder = os.path.join(work, *(["\x01" * 250] * 5))
    os.makedirs(folder)
    shutil.copy(os.path.join(pictures, "picture.png"), folder)
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ
    process = subprocess.Popen(command("--tsv", "--recursive", work), stdout=write_end)
    os.close(write_end)
    wait_until_pipe_holds(read_end, len(HEADINGS) + 1)
    expect_eq("the headings", os.read(read_end, len(HEADINGS) + 1), HEADINGS.encode() + b"\n")
    while "pipe_write" not in open(f"/proc/{process.pid}/wchan").read():
        select.select([], [], [], 0.01)
    process.send_signal(signal.SIGTERM)
    expect_eq("status", process.wait(), -signal.SIGTERM)


def thread_states(pid):
    """The state letter of each of the process's threads, and the processor time and bytes read
    of the whole process."""
    states, ticks = [], 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        states.append(fields[0])
        ticks += int(fields[11]) + int(fields[12])
    with open(f"/proc/{pid}/io") as io:
        read_bytes = next(line for line in io if line.startswith("rchar:"))
    return states, ticks, read_bytes


def write_picture_at(folder_fd, name):
    """Writes the test picture picture.png (300 x 200) as `name` in an open folder."""
    with open(os.path.join(pictures, "picture.png"), "rb") as source:
        data = source.read()
    fd = os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=folder_fd)
    os.write(fd, data)
    os.close(fd)


def check_deep():
    # A tree 2000 folders deep with names of 10 letters, a picture every 80 levels: its paths
    # pass PATH_MAX (4096 bytes) from the 373rd level on. Made and removed by descriptors, as no
    # path reaches its depths.
    levels = 2000
    os.makedirs(os.path.join(work, "deep"))
    fd = os.open(os.path.join(work, "deep"), os.O_RDONLY | os.O_DIRECTORY)
    path, expected = "deep", []
    for level in range(levels):
        if level % 80 == 0:
            write_picture_at(fd, f"p{level:04}.png")
            expected.append(f"{path}/p{level:04}.png")
        os.mkdir(f"d{level:09}", dir_fd=fd)
        below = os.open(f"d{level:09}", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd, path = below, f"{path}/d{level:09}"
    os.close(fd)
    if len(expected[-1]) <= 4096:
        fail("the tree is not deep enough")
    try:
        status, out, err = run("-r", "deep", cwd=work)
        expect_eq("status and errors", (status, err), (0, ""))
        # In each folder the deeper folder ("d...") comes before the picture ("p...").
        expect_eq("the pictures", [row[0] for row in records(out)], expected[::-1])
    finally:
        # Removed from the bottom up, going up by "..".
        fd = os.open(os.path.join(work, "deep"), os.O_RDONLY | os.O_DIRECTORY)
        for level in range(levels):
            below = os.open(f"d{level:09}", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = below
        for level in reversed(range(levels)):
            above = os.open("..", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = above
            os.rmdir(f"d{level:09}", dir_fd=fd)
            if level % 80 == 0:
                os.unlink(f"p{level:04}.png", dir_fd=fd)
        os.close(fd)


def check_unprivileged_folders():
    # A folder that may not be read, and one that may be read but not entered (no execute
    # permission), inside a walk and named.
    walked = os.path.join(work, "walked")
    for folder in ["closed", "unentered", "unentered/sub"]:
        os.makedirs(os.path.join(walked, folder))
    for name in ["a.png", "closed/b.png", "unentered/c.png", "unentered/sub/d.png"]:
        shutil.copy(os.path.join(pictures, "picture.png"), os.path.join(walked, name))
    os.chmod(os.path.join(walked, "closed"), 0)
    os.chmod(os.path.join(walked, "unentered"), 0o644)
    try:
        for arguments, names, lines in [
                (["-r", "walked"], ["walked/a.png"],
                 [("walked/closed", "folder not readable"),
                  ("walked/unentered", "folder not entered")]),
                (["walked"], ["walked/a.png"], []),
                (["walked/unentered", "walked/closed"], [],
                 [("walked/unentered", "folder not entered"),
                  ("walked/closed", "folder not readable")])]:
            status, out, err = run(*arguments, prefix=AS_OWNER, cwd=work)
            expect_eq(f"{arguments}: status", status, 1 if lines else 0)
            expect_eq(f"{arguments}: records", [row[0] for row in records(out)], names)
            expect_eq(f"{arguments}: standard error", err,
                      "".join(complaint(name, reason) for name, reason in lines))
    finally:
        os.chmod(os.path.join(walked, "closed"), 0o755)
        os.chmod(os.path.join(walked, "unentered"), 0o755)


def check_links():
    # A link to a large tree under a walked folder is passed over unless --follow is given, and
    # so is a link to the root of the file system; the named folder itself may be a link.
    big = os.path.join(work, "big")
    expected_big = []
    for i in range(20):
        os.makedirs(os.path.join(big, f"f{i:02}"))
        for j in range(10):
            shutil.copy(os.path.join(pictures, "picture.png"),
                        os.path.join(big, f"f{i:02}", f"p{j}.png"))
            expected_big.append(f"walked/big/f{i:02}/p{j}.png")
    walked = os.path.join(work, "walked")
    os.makedirs(walked)
    shutil.copy(os.path.join(pictures, "picture.png"), os.path.join(walked, "own.png"))
    os.symlink(big, os.path.join(walked, "big"))
    os.symlink(os.path.join(walked, "own.png"), os.path.join(walked, "linked.png"))
    os.symlink(walked, os.path.join(work, "named"))
    for arguments, expected in [(["-r", "walked"], ["walked/own.png"]),
                                (["-r", "named"], ["named/own.png"]),
                                (["-r", "-L", "walked"],
                                 expected_big + ["walked/linked.png", "walked/own.png"]),
                                (["-r", "--follow", "walked"],
                                 expected_big + ["walked/linked.png", "walked/own.png"])]:
        status, out, err = run(*arguments, cwd=work)
        expect_eq(f"{arguments}: status and errors", (status, err), (0, ""))
        expect_eq(f"{arguments}: records", [row[0] for row in records(out)], expected)
    os.symlink("/", os.path.join(walked, "root"))
    status, out, err = run("-r", "walked", cwd=work)
    expect_eq("a link to /: status, errors and records",
              (status, err, [row[0] for row in records(out)]), (0, "", ["walked/own.png"]))


def check_one_file_system():
    # A tmpfs mounted inside a walked folder, in a mount namespace of the test's own, which
    # takes the mount with it when it ends.
    walked = os.path.join(work, "walked")
    os.makedirs(os.path.join(walked, "mounted"))
    picture = os.path.join(pictures, "picture.png")
    shutil.copy(picture, os.path.join(walked, "own.png"))
    mounting = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                'mount -t tmpfs -o size=1m quillfen-test "$0" && cp "$1" "$0"/inside.png && '
                'shift && exec "$@"', os.path.join(walked, "mounted"), picture]
    probe = subprocess.run(mounting + ["true"], capture_output=True)
    if probe.returncode != 0:
        print(f"skipped: a tmpfs cannot be mounted here: {probe.stderr.decode().strip()}")
        sys.exit(77)
    for arguments, expected in [(["-r", "walked"], ["walked/mounted/inside.png", "walked/own.png"]),
                                (["-r", "-x", "walked"], ["walked/own.png"]),
                                (["-r", "--one-file-system", "walked"], ["walked/own.png"]),
                                # The named folder's own file system counts.
                                (["-r", "-x", "walked/mounted"], ["walked/mounted/inside.png"])]:
        status, out, err = run(*arguments, prefix=mounting, cwd=work)
        expect_eq(f"{arguments}: status and errors", (status, err), (0, ""))
        expect_eq(f"{arguments}: records", [row[0] for row in records(out)], expected)


def check_table_width():
    folder = os.path.join(work, "2024")
    os.makedirs(folder)
    names = {"IMG_20240601_123000.jpg": "phone.jpg", "holiday at the sea 01.png": "picture.png",
             "scan.tif": "little-endian.tif"}
    for name, source in names.items():
        shutil.copy(os.path.join(pictures, source), os.path.join(folder, name))
    # Ordinary names fit a terminal of 80 columns; a wider one shows the precise size, and a
    # wider still the format too.
    for columns, headings in [(80, ["pixels", "MP", "cm", "at", "300", "at", "600", "dpi",
                                    "picture"]),
                              (120, ["pixels", "MP", "cm", "at", "300", "precise", "cm", "at",
                                     "600", "dpi", "picture"]),
                              (160, ["pixels", "MP", "cm", "at", "300", "precise", "cm", "at",
                                     "600", "dpi", "format", "picture"])]:
        status, table = on_terminal(["2024"], cwd=work, columns=columns)
        rows = table.decode().split("\r\n")
        expect_eq(f"{columns} columns: status and lines", (status, len(rows)), (0, len(names) + 2))
        expect_eq(f"{columns} columns: headings", rows[0].split(), headings)
        for row in rows:
            if len(row) > columns:
                fail(f"{columns} columns: a line of {len(row)}: {row!r}")


def check_files_from():
    # Names handed over as find writes them, through a real pipe, give the records that walking
    # the folder gives (find's order is the folder's, the walk's by name); what is not a picture
    # file, the folders among them, is passed over in silence; one line of headings for the run.
    top = os.path.join(work, "top")
    os.makedirs(os.path.join(top, "sub"))
    for name, source in [("a.jpg", "orientation-6.jpg"), ("b c.png", "picture.png"),
                         ("new\nline.png", "picture.png"), ("sub/tab\there.webp", "lossy.webp"),
                         ("sub/d.xpm", "small.xpm")]:
        shutil.copy(os.path.join(pictures, source), os.path.join(top, name))
    with open(os.path.join(top, "notes.txt"), "w") as notes:
        notes.write("not a picture\n")
    status, out, err = run("-r", "top", cwd=work)
    expect_eq("the walk: status and errors", (status, err), (0, ""))
    walked = records(out)
    expect_eq("the walk's records", len(walked), 5)
    plain = [row for row in walked if "\\n" not in row[0]]
    for what, finder, options, expected in [
            ("find -print0, -0", ["find", "top", "-print0"], ["--files-from", "-", "-0"], walked),
            ("find -print0, --null", ["find", "top", "-print0"], ["--files-from=-", "--null"],
             walked),
            # One a line: a name with a newline in it cannot be told apart there.
            ("find, a line each", ["find", "top", "!", "-name", "new*"], ["--files-from", "-"],
             plain)]:
        finder = subprocess.Popen(finder, cwd=work, stdout=subprocess.PIPE)
        result = subprocess.run(command(*options), cwd=work, stdin=finder.stdout,
                                capture_output=True)
        finder.stdout.close()
        expect_eq(f"{what}: find's status", finder.wait(), 0)
        expect_eq(f"{what}: status and errors", (result.returncode, result.stderr), (0, b""))
        expect_eq(f"{what}: records", sorted(records(result.stdout)), sorted(expected))
    # A list in a file follows the names on the command line, in its own order; an empty line is
    # no name, and the last name needs no newline. A name in it that gives no size is reported.
    with open(os.path.join(work, "list"), "w") as names:
        names.write("top/sub/d.xpm\n\ntop/missing.png\ntop/b c.png")
    status, out, err = run("top/a.jpg", "--files-from", "list", cwd=work)
    expect_eq("a list in a file: status and errors", (status, err),
              (1, complaint("top/missing.png", "no such file")))
    expect_eq("a list in a file: names", [row[0] for row in records(out)],
              ["top/a.jpg", "top/sub/d.xpm", "top/b c.png"])


# Pictures each way round on prints named and given, and the resolution worked out by hand: the
# picture's longer side along the print's longer side, the pixels per inch of each side
# (pixels / (cm / 2.54)), the smaller of the two, cut to a whole dpi.
#   6000 x 4000 on 20x30: 6000 / (30 / 2.54) = 508 and 4000 / (20 / 2.54) = 508: 508.
#   on A4 (21 x 29.7): 6000 / (29.7 / 2.54) = 513.13... and 4000 / (21 / 2.54) = 483.80...: 483.
#   on 10x15: 6000 / (15 / 2.54) = 1016 and 4000 / (10 / 2.54) = 1016: 1016.
#   on 13x18: 6000 / (18 / 2.54) = 846.66... and 4000 / (13 / 2.54) = 781.53...: 781.
#   2960 x 2100 on A6 (10.5 x 14.8): 2960 / (14.8 / 2.54) = 508 and 2100 / (10.5 / 2.54) = 508:
#   508, though 2960 / 14.8 * 2.54 in binary is a hair below it.
PRINTS = {(6000, 4000): [("20x30", ["20", "30", "508"]), ("30x20", ["30", "20", "508"]),
                         ("A4", ["21", "29.7", "483"]), ("a4", ["21", "29.7", "483"]),
                         ("10x15", ["10", "15", "1016"]), ("13X18", ["13", "18", "781"])],
          (2960, 2100): [("A6", ["10.5", "14.8", "508"])]}


def check_print_size():
    for (long_side, short_side), prints in PRINTS.items():
        for width, height in [(long_side, short_side), (short_side, long_side)]:
            name = gray_picture(width, height, "jpg")
            for print_size, expected in prints:
                status, out, err = run("--print-size", print_size, name)
                lines = out.decode().split("\n")
                expect_eq(f"{name} on {print_size}: status, errors and headings",
                          (status, err, lines[0]),
                          (0, "", HEADINGS + "\tprint_width_cm\tprint_height_cm\tprint_dpi"
                                             "\tprint_dpi_reached"))
                expect_eq(f"{name} on {print_size}: the print's fields",
                          lines[1].split("\t")[-4:], expected + ["true"])
    # Whether it reaches --dpi: at the print's resolution it does, just above not.
    name = gray_picture(6000, 4000, "jpg")
    for print_size, resolution, reached in [("20x30", "508", True), ("20x30", "508.5", False),
                                            ("A4", "483", True), ("A4", "484", False)]:
        status, out, err = run("--json", "--dpi", resolution, "--print-size", print_size, name)
        [record] = json_records(out)
        expect_eq(f"on {print_size} at {resolution} dpi",
                  (status, err, record["print_dpi"], record["print_dpi_reached"]),
                  (0, "", ("integer", "508" if print_size == "20x30" else "483"), reached))


def check_table_in_pipe():
    # --table keeps the table when standard output is a pipe, the print's column with it; with
    # no terminal to measure it is laid out for 80 columns.
    folder = os.path.join(work, "2024")
    os.makedirs(folder)
    shutil.copy(os.path.join(pictures, "phone.jpg"), os.path.join(folder, "IMG_1.jpg"))
    shutil.copy(os.path.join(pictures, "picture.png"), os.path.join(folder, "b.png"))
    for arguments, headings, cells in [
            (["--table", "2024"], ["pixels", "MP", "cm", "at", "300", "at", "600", "dpi",
                                   "picture"],
             [["3024", "x", "4032", "12.192768", "25", "x", "34", "12", "x", "17",
               "2024/IMG_1.jpg"],
              ["300", "x", "200", "0.06", "2", "x", "1", "1", "x", "0", "2024/b.png"]]),
            (["--table", "--dpi", "240", "--print-size", "10x15", "2024"],
             ["pixels", "MP", "cm", "at", "240", "at", "480", "dpi", "dpi", "for", "10x15",
              "picture"],
             [["3024", "x", "4032", "12.192768", "32", "x", "42", "16", "x", "21", "682", "ok",
               "2024/IMG_1.jpg"],
              ["300", "x", "200", "0.06", "3", "x", "2", "1", "x", "1", "50", "low",
               "2024/b.png"]])]:
        status, out, err = run(*arguments, cwd=work)
        rows = out.decode().split("\n")
        expect_eq(f"{arguments}: status and errors", (status, err), (0, ""))
        expect_eq(f"{arguments}: headings", rows[0].split(), headings)
        expect_eq(f"{arguments}: rows", [row.split() for row in rows[1:]], cells + [[]])
        for row in rows:
            if len(row) > 80:
                fail(f"{arguments}: a line of {len(row)}: {row!r}")


def check_json_tools():
    # The JSON records as JSON readers take them: numbers as numbers, the pixels as integers,
    # exponents and all, and a name as a string.
    names = [os.path.join(pictures, "phone.jpg"), os.path.join(pictures, "picture.png")]
    status, out, err = run("--json", "--dpi", "1e-300", "--print-size", "A4", *names)
    expect_eq("status and errors", (status, err), (0, ""))
    objects = [json.loads(line) for line in out.decode().splitlines()]
    expected = [{"name": names[0], "width": 3024, "height": 4032, "megapixels": 12.192768,
                 "width_cm": 7.68096e303, "height_cm": 1.024128e304,
                 "precise_width_cm": 7.68096e303, "precise_height_cm": 1.024128e304,
                 "doubled_dpi": 2e-300, "doubled_width_cm": 3.84048e303,
                 "doubled_height_cm": 5.12064e303, "dpi": 1e-300, "format": "JPEG",
                 "turned": True, "print_width_cm": 21, "print_height_cm": 29.7, "print_dpi": 344,
                 "print_dpi_reached": True},
                {"name": names[1], "width": 300, "height": 200, "megapixels": 0.06,
                 "width_cm": 7.62e302, "height_cm": 5.08e302, "precise_width_cm": 7.62e302,
                 "precise_height_cm": 5.08e302, "doubled_dpi": 2e-300,
                 "doubled_width_cm": 3.81e302, "doubled_height_cm": 2.54e302, "dpi": 1e-300,
                 "format": "PNG", "turned": False, "print_width_cm": 21, "print_height_cm": 29.7,
                 "print_dpi": 24, "print_dpi_reached": True}]
    expect_eq("python's json", objects, expected)
    for record in objects:
        for field in ["width", "height", "print_dpi"]:
            expect_eq(f"{field}: an integer", type(record[field]), int)
    jq = shutil.which("jq")
    if jq is None:
        print("jq is not installed: python's json alone")
        return
    # jq sums and compares the numbers as they come, with no tonumber.
    result = subprocess.run(
        [jq, "-c", "[.width * .height, .precise_width_cm > 1e300, .print_dpi + 1, .turned, "
                   "(.width | type), (.megapixels | type)]"],
        input=out, capture_output=True)
    expect_eq("jq: status and errors", (result.returncode, result.stderr), (0, b""))
    expect_eq("jq", result.stdout.decode().splitlines(),
              ['[12192768,true,345,true,"number","number"]',
               '[60000,true,25,false,"number","number"]'])


def check_progress():
    # The progress line tells the total only once the walk is over. Standard output is a pipe
    # that is not read, so the walk stops a bounded way ahead of it, far short of the folder's
    # 20 000 files (links to one picture); meanwhile it says how many were found so far.
    count = 20000
    folder = os.path.join(work, "many")
    os.makedirs(folder)
    picture = shutil.copy(os.path.join(pictures, "picture.png"), work)
    for i in range(count):
        os.link(picture, os.path.join(folder, f"{i:05}.png"))
    read_end, write_end = os.pipe()
    pid, master = pty.fork()
    if pid == 0:
        os.dup2(write_end, 1)
        os.execvp(command()[0], command(folder))
    os.close(write_end)
    seen = b""
    while b" files read" not in seen or not seen.endswith((b"found so far", b"files read")):
        seen += os.read(master, 4096)
    line = seen.rsplit(b"\x1b[K", 1)[1].decode()
    words = line.split()
    if words[1:3] != ["files", "read,"] or words[4:] != ["found", "so", "far"]:
        fail(f"the progress line while the walk waits: {line!r}")
    if not int(words[0]) < int(words[3]) < count:
        fail(f"the progress line's numbers: {line!r}")
    rows = records(read_all(read_end))
    _, status = os.waitpid(pid, 0)
    expect_eq("status and records", (os.waitstatus_to_exitcode(status), len(rows)), (0, count))


def check_open_file_limit():
    # 12 000 folders of one picture each, under a limit of 256 open files, while nobody reads the
    # output (it holds some 5000 records, and 4096 jobs wait behind them): the jobs waiting to be
    # read hold their folders open, but no more than the limit lets them, so that no folder
    # fails to open.
    count = 12000
    picture = shutil.copy(os.path.join(pictures, "picture.png"), work)
    for i in range(count):
        os.makedirs(os.path.join(work, "wide", f"{i:05}"))
        os.link(picture, os.path.join(work, "wide", f"{i:05}", "p.png"))
    read_end, write_end = os.pipe()
    # Standard error goes to a file, which never holds the program up.
    errors = open(os.path.join(work, "errors"), "w+b")
    process = subprocess.Popen(
        command("-r", "wide"), cwd=work, stdout=write_end, stderr=errors,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (256, 256)))
    os.close(write_end)
    wait_until_pipe_holds(read_end, 32768)
    # Once the program has nothing left to do but wait for its reader, the output is read.
    before = None
    while True:
        now = thread_states(process.pid)
        if set(now[0]) == {"S"} and now == before:
            break
        before = now
        select.select([], [], [], 0.01)
    rows = records(read_all(read_end))
    status = process.wait()
    errors.seek(0)
    err = errors.read().decode()
    expect_eq("status, errors and records", (status, err[:300], len(rows)), (0, "", count))


def check_memory():
    # 100 000 pictures (symbolic links to one): the memory held stays bounded whether standard
    # output takes the records at once or nobody reads it.
    folder = os.path.join(work, "many")
    os.makedirs(folder)
    picture = shutil.copy(os.path.join(pictures, "picture.png"), work)
    for i in range(100000):
        os.symlink(picture, os.path.join(folder, f"{i:06}.png"))
    subprocess.run(command(picture), stdout=subprocess.DEVNULL, check=True)
    one_peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    bound = one_peak + 8 * 1024  # KiB
    # Output taken at once: the walk must not run far ahead of the reading.
    subprocess.run(command("--follow", folder), stdout=subprocess.DEVNULL, check=True)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if peak > bound:
        fail(f"peak resident memory {peak} KiB, one picture's {one_peak} KiB")
    # Nobody reads: once the program has nothing left to do but wait for its reader (all its
    # threads asleep, nothing read between two looks), what it holds is bounded.
    read_end, write_end = os.pipe()
    process = subprocess.Popen(command("--follow", folder), stdout=write_end)
    os.close(write_end)
    wait_until_pipe_holds(read_end, 32768)
    before = None
    while True:
        now = thread_states(process.pid)
        if set(now[0]) == {"S"} and now == before:
            break
        before = now
        select.select([], [], [], 0.01)
    with open(f"/proc/{process.pid}/status") as status:
        resident = int(next(line for line in status if line.startswith("VmRSS:")).split()[1])
    print(f"resident {resident} KiB while output waits; peak {peak} KiB with output taken; one picture {one_peak} KiB")
    if resident > bound:
        fail(f"{resident} KiB resident while output waits, one picture's peak {one_peak} KiB")
    rows = records(read_all(read_end))
    expect_eq("status and records", (process.wait(), len(rows)), (0, 100000))


def check_no_proc():
    """Where there is no /proc (a chroot, a small container), the one command still finds the
    mode's program beside it: by the path it was started by, or through PATH."""
    without_proc = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "run_without_proc.sh")
    probe = subprocess.run([without_proc, "true"], capture_output=True)
    if probe.returncode != 0:
        print(f"no mount namespace without /proc here: {probe.stderr.decode().strip()}")
        sys.exit(77)
    name = os.path.join(pictures, "picture.png")
    expected = (0, "", [[name, "300", "200", "0.06", "2", "1", "2.54", "1.69333333333333", "600",
                         "1", "0"]])
    folder, command_name = os.path.split(os.path.abspath(program))
    path = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
    for how, command_line, env in [("by its path", [program], None),
                                   ("through PATH", [command_name], path)]:
        result = subprocess.run([without_proc] + command_line + ["--sizes", name],
                                capture_output=True, env=env)
        expect_eq(f"without /proc, started {how}",
                  (result.returncode, result.stderr.decode(), records(result.stdout)), expected)
    # The reader modules lie beside the mode's program, found without /proc too.
    for name, size in [("stored-64x48.heic", ["64", "48"]), ("orientation-6.jxl", ["48", "64"])]:
        name = os.path.join(pictures, name)
        if not os.path.exists(name):
            continue
        result = subprocess.run([without_proc, program, "--sizes", name], capture_output=True)
        expect_eq(f"without /proc, {os.path.basename(name)}",
                  (result.returncode, result.stderr.decode(),
                   [row[1:3] for row in records(result.stdout)]), (0, "", [size]))


try:
    {
        "records": check_records,
        "orientation": check_orientation,
        "failures": check_failures,
        "library-messages": check_library_messages,
        "folders": check_folders,
        "forms": check_forms,
        "resolution": check_resolution,
        "no-display": check_no_display,
        "interrupt": lambda: check_interrupt(signal.SIGINT),
        "terminate": lambda: check_interrupt(signal.SIGTERM),
        "closed-output": check_closed_output,
        "hang-up-ignored": check_hang_up_ignored,
        "interrupt-long-record": check_interrupt_long_record,
        "memory": check_memory,
        "deep": check_deep,
        "unprivileged-folders": check_unprivileged_folders,
        "links": check_links,
        "one-file-system": check_one_file_system,
        "table-width": check_table_width,
        "files-from": check_files_from,
        "print-size": check_print_size,
        "table-in-pipe": check_table_in_pipe,
        "json-tools": check_json_tools,
        "progress": check_progress,
        "open-file-limit": check_open_file_limit,
        "no-proc": check_no_proc,
        "language": check_language,
        "language-progress": check_language_progress,
    }[case]()
finally:
    shutil.rmtree(work, ignore_errors=True)
print(f"ok [{case}]")

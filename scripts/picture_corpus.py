#!/usr/bin/env python3
"""The sizes that `quillfen --sizes` gives, against the formats' own tools, on real files.

Every file under the folders given whose name ends as a picture's does is read by
`quillfen --sizes -r --json` and by the format's tool: rsvg-convert for SVG and SVGZ (the size it
renders by default), jxlinfo for JPEG XL, ImageMagick's `identify -ping` for the rest (its first
picture's size, with the EXIF orientation applied; an icon's largest; a GIF's canvas). Prints a
Markdown table per format: files, agreeing, differing, refused by quillfen while the tool reads
them, and files that the tool cannot read either; then one example of each kind of difference,
and whether standard error held anything but one line for each file that failed.

Usage: picture_corpus.py QUILLFEN FOLDER...
"""
import collections
import concurrent.futures
import json
import os
import re
import struct
import subprocess
import sys

FORMATS = {
    "png": "PNG", "jpg": "JPEG", "jpeg": "JPEG", "gif": "GIF", "bmp": "BMP", "ico": "ICO",
    "cur": "ICO", "svg": "SVG", "svgz": "SVGZ", "tif": "TIFF", "tiff": "TIFF", "webp": "WebP",
    "xpm": "XPM", "xbm": "XBM", "tga": "TGA", "pnm": "PNM", "pbm": "PNM", "pgm": "PNM",
    "ppm": "PNM", "pam": "PAM", "pfm": "PFM", "xcf": "XCF", "jxl": "JPEG XL", "heic": "HEIF",
    "heif": "HEIF", "avif": "AVIF", "icns": "ICNS", "ani": "ANI", "psd": "PSD", "psb": "PSD",
}
# ImageMagick's orientations that turn a picture by a quarter.
TURNED = {"LeftTop", "RightTop", "RightBottom", "LeftBottom"}
BATCH = 200


def pictures_under(folders):
    """Every file (not a link) under the folders whose name ends as a picture's, and text
    pictures without a suffix, by format."""
    found = []
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                if not os.path.isfile(path) or os.path.islink(path):
                    continue
                suffix = name.rsplit(".", 1)[-1].lower() if "." in name else ""
                if suffix in FORMATS:
                    found.append((path, FORMATS[suffix]))
                elif not suffix:
                    # X bitmaps often have no suffix (/usr/include/X11/bitmaps).
                    with open(path, "rb") as file:
                        start = file.read(9)
                    if start.startswith(b"#define "):
                        found.append((path, "XBM"))
                    elif start == b"/* XPM */":
                        found.append((path, "XPM"))
    return found


def run_quillfen(command, sizes, stray, reason_prefix=""):
    """Runs quillfen's command; each record's size and each failure line's reason go into sizes
    (a size first found stays), and every other line of standard error into stray."""
    result = subprocess.run(command, capture_output=True)
    for line in result.stdout.decode("utf-8", "surrogateescape").splitlines():
        record = json.loads(line)
        sizes[record["name"]] = (int(record["width"]), int(record["height"]))
    failures = []
    for line in result.stderr.decode("utf-8", "surrogateescape").splitlines():
        parts = line.split(": ", 2)
        if len(parts) == 3 and parts[0] == "quillfen":
            failures.append(parts)
        else:
            stray.append(line)
    for _, name, reason in failures:
        # A line about a file that was read is a library's message that got through.
        if isinstance(sizes.get(name), tuple):
            stray.append(f"{name}: {reason}")
        sizes.setdefault(name, reason_prefix + reason)


def ours(program, folders, stray):
    """quillfen's size of each file in a walk of the folders, or its reason; a file that the walk
    passes over (not a picture to it) is not there."""
    sizes = {}
    run_quillfen([program, "--sizes", "-r", "--json", "--", *folders], sizes, stray)
    return sizes


def named(program, paths, stray):
    """quillfen's size of each path named on its command line, or its reason: for the files that
    the walk named otherwise (through a linked folder met first) or passed over."""
    sizes = {}
    for start in range(0, len(paths), 1000):
        run_quillfen([program, "--sizes", "--json", "--", *paths[start:start + 1000]], sizes,
                     stray, "passed over in the walk: ")
    return sizes


def png_size(data):
    if len(data) < 24 or data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def rsvg_size(path):
    try:
        result = subprocess.run(["rsvg-convert", path], capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return png_size(result.stdout) if result.returncode == 0 else None


def jxlinfo_size(path):
    result = subprocess.run(["jxlinfo", path], capture_output=True)
    text = result.stdout.decode(errors="replace")
    size = re.search(r"JPEG XL image, (\d+)x(\d+)", text)
    if result.returncode != 0 or not size:
        return None
    width, height = int(size[1]), int(size[2])
    orientation = re.search(r"Orientation: (\d)", text)
    if orientation and int(orientation[1]) >= 5:
        width, height = height, width
    return width, height


def identify_sizes(batch):
    """identify -ping's size of each file of the batch, as described above."""
    separator = "\x1f"
    result = subprocess.run(
        ["identify", "-ping", "-format",
         separator.join(["%i", "%m", "%w", "%h", "%W", "%H", "%[orientation]"]) + "\n",
         *batch], capture_output=True)
    frames = collections.defaultdict(list)
    for line in result.stdout.decode("utf-8", "surrogateescape").splitlines():
        fields = line.split(separator)
        if len(fields) != 7:
            continue
        name, magick, width, height, page_width, page_height, orientation = fields
        frames[name].append((magick, int(width), int(height), int(page_width), int(page_height),
                             orientation))
    sizes = {}
    for name, found in frames.items():
        magick = found[0][0]
        if magick in ("ICO", "ICON", "CUR"):
            width, height = max(((f[1], f[2]) for f in found), key=lambda s: s[0] * s[1])
        elif magick == "GIF":
            width, height = found[0][3], found[0][4]
        else:
            width, height = found[0][1], found[0][2]
        if found[0][5] in TURNED:
            width, height = height, width
        sizes[name] = (width, height)
    return sizes


def theirs(files):
    sizes = {}
    svg = [path for path, kind in files if kind in ("SVG", "SVGZ")]
    jxl = [path for path, kind in files if kind == "JPEG XL"]
    rest = [path for path, kind in files if kind not in ("SVG", "SVGZ", "JPEG XL")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        sizes.update(zip(svg, pool.map(rsvg_size, svg)))
        sizes.update(zip(jxl, pool.map(jxlinfo_size, jxl)))
        batches = [rest[i:i + BATCH] for i in range(0, len(rest), BATCH)]
        for found in pool.map(identify_sizes, batches):
            sizes.update(found)
    return sizes


def main():
    program, folders = sys.argv[1], sys.argv[2:]
    files = pictures_under(folders)
    stray = []
    our_sizes = ours(program, folders, stray)
    our_sizes.update(named(program, [path for path, _ in files if path not in our_sizes], stray))
    their_sizes = theirs(files)
    counts = collections.defaultdict(collections.Counter)
    examples = {}
    for path, kind in files:
        mine, reference = our_sizes.get(path), their_sizes.get(path)
        row = counts[kind]
        row["files"] += 1
        if reference is None:
            row["tool cannot read"] += 1
            outcome = None
        elif mine == reference:
            row["agree"] += 1
            outcome = None
        elif isinstance(mine, tuple):
            row["differ"] += 1
            outcome = ("differs", f"{mine[0]} x {mine[1]}, the tool {reference[0]} x {reference[1]}")
        else:
            row["refused"] += 1
            outcome = ("refused", f"{mine}; the tool {reference[0]} x {reference[1]}")
        if outcome and (kind, outcome[0]) not in examples:
            examples[(kind, outcome[0])] = f"`{path}`: {outcome[1]}"
    columns = ["files", "agree", "differ", "refused", "tool cannot read"]
    print("| format | " + " | ".join(columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    total = collections.Counter()
    for kind in sorted(counts):
        total.update(counts[kind])
        print(f"| {kind} | " + " | ".join(str(counts[kind][c]) for c in columns) + " |")
    print("| all | " + " | ".join(str(total[c]) for c in columns) + " |")
    read_by_tool = total["files"] - total["tool cannot read"]
    if read_by_tool:
        print(f"\nAgreement on the files the tools read: {total['agree']} of {read_by_tool} "
              f"({100 * total['agree'] / read_by_tool:.2f} %).")
    if examples:
        print()
        for (kind, what), text in sorted(examples.items()):
            print(f"- {kind} {what}: {text}")
    # Standard error holds one line for each file that failed, and nothing else.
    if stray:
        print(f"\nStandard error: {len(stray)} lines besides the failed files' own, such as:")
        for line in stray[:5]:
            print(f"    {line}")
    else:
        print("\nStandard error: one line for each file that failed, and nothing else.")


if __name__ == "__main__":
    main()

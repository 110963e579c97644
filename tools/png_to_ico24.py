"""Writes an image as an icon file with one 24-bit entry and an all-clear (opaque) mask.

Usage: png_to_ico24.py IMAGE ICON. The image is read through ImageMagick's `convert` as raw RGB.
"""
import struct
import subprocess
import sys


def read_rgb(path):
    size = subprocess.check_output(["identify", "-format", "%w %h", path], text=True).split()
    width, height = int(size[0]), int(size[1])
    rgb = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
    return width, height, rgb


def row_padding(row_bytes):
    return (4 - row_bytes % 4) % 4


def dib(width, height, rgb):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 24, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up rows, blue-green-red
        for x in range(width):
            r, g, b = rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]
            pixels += bytes((b, g, r))
        pixels += b"\0" * row_padding(width * 3)
    mask_row = (width + 7) // 8
    mask = b"\0" * ((mask_row + row_padding(mask_row)) * height)
    return header + bytes(pixels) + mask


def main(source, target):
    width, height, rgb = read_rgb(source)
    image = dib(width, height, rgb)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 24, len(image), 6 + 16)
    with open(target, "wb") as out:
        out.write(directory + entry + image)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

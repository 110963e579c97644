#!/usr/bin/env bash
# Writes the picture files that the tests open, into the folder given (emptied first): made with
# ImageMagick and a few bytes written here, so that none is kept in the repository.
# Usage: make_pictures.sh FOLDER
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# A copy of a JPEG with an EXIF block (APP1, one directory, little-endian) right after its
# start-of-image marker, whose only field is the orientation, as phones write it.
with_orientation() {  # jpeg, output, orientation 1-8
  {
    head -c 2 "$1"
    printf '\xff\xe1\x00\x22Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0'
    printf "\\x0$3"
    printf '\0\0\0\0\0\0\0'
    tail -c +3 "$1"
  } >"$2"
}

# A copy of a PNG with one more chunk after the header chunk.
png_with_chunk() {  # png, output, file with the chunk's type and data
  local length crc
  length=$(printf '%08x' $(($(wc -c <"$3") - 4)))
  # gzip ends with the CRC-32 of its input, least significant byte first; PNG wants it first.
  crc=$(gzip -c <"$3" | tail -c 8 | head -c 4 | od -An -tx1 | awk '{print $4 $3 $2 $1}')
  {
    head -c 33 "$1"
    printf "\\x${length:0:2}\\x${length:2:2}\\x${length:4:2}\\x${length:6:2}"
    cat "$3"
    printf "\\x${crc:0:2}\\x${crc:2:2}\\x${crc:4:2}\\x${crc:6:2}"
    tail -c +34 "$1"
  } >"$2"
}

# The same EXIF block in a PNG, as an eXIf chunk.
png_with_orientation() {  # png, output, orientation 1-8
  local chunk
  chunk=$(mktemp)
  {
    printf 'eXIfII*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0'
    printf "\\x0$3"
    printf '\0\0\0\0\0\0\0'
  } >"$chunk"
  png_with_chunk "$1" "$2" "$chunk"
  rm "$chunk"
}

convert -size 400x100 xc:red stored-400x100.jpg
for orientation in 1 3 5 6 7 8; do
  with_orientation stored-400x100.jpg "orientation-$orientation.jpg" "$orientation"
done
# A phone's photo: stored 4032 x 3024, to be shown upright.
convert -size 4032x3024 xc:gray phone-stored.jpg
with_orientation phone-stored.jpg phone.jpg 6
rm phone-stored.jpg

convert -size 300x200 xc:blue picture.png
png_with_orientation picture.png orientation-6.png 6
# 300 KB of text before the image data, which gdk-pixbuf's PNG loader reads before the size.
{
  printf 'tEXtComment\0'
  head -c 300000 /dev/zero | tr '\0' a
} >comment.chunk
png_with_chunk picture.png long-comment.png comment.chunk
rm comment.chunk
convert -size 320x240 xc:green -define tiff:endian=lsb little-endian.tif
convert -size 320x240 xc:green -orient RightTop -define tiff:endian=msb big-endian-orientation-6.tif
convert -size 64x48 xc:white picture.gif
convert -size 64x48 xc:white picture.bmp
convert -size 64x48 xc:white bmp2:os2.bmp
python3 - <<'PY'
import struct
# A GIF whose screen has no width: ImageMagick takes it from the first picture, found after a
# comment of two sub-blocks.
gif = bytearray(open("picture.gif", "rb").read())
flags = gif[10]
table_end = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
comment = b"\x21\xfe" + b"\xff" + b"c" * 255 + b"\x03abc" + b"\0"
gif[6:10] = struct.pack("<HH", 0, 30)
open("zero-screen-width.gif", "wb").write(gif[:table_end] + comment + gif[table_end:])
# A GIF that ends in its blocks before any picture.
open("no-picture.gif", "wb").write(bytes(gif[:table_end]) + comment[:100])
# BMPs: stored top-down (a negative height); an OS/2 2.x header cut short at 20 bytes, which
# ImageMagick reads; bits per pixel that no bitmap has; a header longer than the file.
bmp = bytearray(open("picture.bmp", "rb").read())
top_down = bytearray(bmp)
struct.pack_into("<i", top_down, 22, -48)
open("top-down.bmp", "wb").write(top_down)
pixels = bytes(64 * 48 * 3)
short = b"BM" + struct.pack("<IHHI", 14 + 20 + len(pixels), 0, 0, 14 + 20)
short += struct.pack("<IiiHHI", 20, 64, 48, 1, 24, 0) + pixels
open("short-header.bmp", "wb").write(short)
odd_bits = bytearray(bmp)
struct.pack_into("<H", odd_bits, 28, 7)
open("odd-bits.bmp", "wb").write(odd_bits)
open("truncated.bmp", "wb").write(bmp[:40])
PY
# ImageMagick keeps a JPEG's EXIF block: in a PNG as an eXIf chunk after the image data, in a WebP
# as an EXIF chunk after the VP8 one (the extended format, VP8X).
convert orientation-6.jpg orientation-6-after-pixels.png
convert orientation-6.jpg orientation-6.webp
convert -size 300x200 xc:blue lossy.webp
convert -size 300x200 xc:blue -define webp:lossless=true lossless.webp
head -c 20 lossy.webp >truncated.webp
convert -size 30x20 xc:red -fill blue -draw 'point 3,4' picture.xpm
printf '! XPM2\n! a comment\n2 3 1 1\na c #000000\naa\naa\naa\n' >picture-xpm2.xpm
# XPM values lines: not numbers, too few, more pixel rows than the file holds, numbers too long.
xpm() {  # output, values line
  printf '/* XPM */\nstatic char *x[] = {\n/* values */\n"%s",\n"a c #000000",\n"aa",\n"aa"\n};\n' \
    "$2" >"$1"
}
xpm small.xpm '2 2 1 1'
xpm not-numbers.xpm '2 x 1 1'
xpm too-few-values.xpm '2 2 1'
xpm huge-claim.xpm '2147483647 2147483647 1 1'
xpm too-long-number.xpm '99999999999 2 1 1'
# SVG drawings: small, compressed, and of several MiB (sparse: a few KiB on the disk), whose size
# its root element gives, or (with no width, height or viewBox) the extent of what it draws,
# which only gdk-pixbuf's loader, reading it whole, could tell.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="70" height="50"/>\n' >picture.svg
gzip -c picture.svg >picture.svgz
printf '<svg xmlns="http://www.w3.org/2000/svg" width="70" height="50">' >large-sized.svg
truncate -s 8M large-sized.svg
# A drawing whose root leaves its size to the extent of what it draws.
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect width="20.3" height="10.1"/></svg>\n' \
  >drawn-extent.svg
printf '<svg xmlns="http://www.w3.org/2000/svg">' >large.svg
truncate -s 8M large.svg

# JPEG markers after stray bytes (before the quantisation tables) and after 1000 fill bytes, both
# of which libjpeg reads past.
{
  head -c 20 stored-400x100.jpg
  printf 'stray'
  tail -c +21 stored-400x100.jpg
} >stray-bytes.jpg
{
  head -c 2 stored-400x100.jpg
  head -c 1000 /dev/zero | tr '\0' '\377'
  tail -c +3 stored-400x100.jpg
} >fill-bytes.jpg

# An icon whose largest entry is a PNG (ImageMagick writes the 256 x 256 one as PNG), and one
# whose PNG entry is larger than the directory can say.
convert -size 16x16 xc:red -size 48x48 xc:red -size 256x256 xc:red icon-png-largest.ico
python3 - <<'PY'
import struct
png = open("picture.png", "rb").read()  # 300 x 200
bmp = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 32, 0, 0, 0, 0, 0, 0) + bytes(32 * 32 * 4 + 128)
entries = [(32, 32, bmp), (0, 0, png)]
offset = 6 + 16 * len(entries)
directory, data = b"", b""
for width, height, picture in entries:
    directory += struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(picture), offset + len(data))
    data += picture
open("icon-png-over-256.ico", "wb").write(struct.pack("<HHH", 0, 1, len(entries)) + directory + data)
# An icon whose entries lie outside the file: gdk-pixbuf's loader would believe the claim and
# ask for 1.4 GB.
open("damaged-directory.ico", "wb").write(
    bytes.fromhex("000001000200000000000000000000000000fb00626262626262626262") +
    bytes.fromhex("0000b5e3ffd9e100"))

# Plain TIFF files (8-bit grey, 40 x 30) whose first directory is a reduced copy
# (NewSubfileType 1), or points to a further picture (SubIFDs): hints of a raw file, but TIFF.
def tiff(name, extra):
    fields = sorted([(256, 3, 1, 40), (257, 3, 1, 30), (258, 3, 1, 8), (259, 3, 1, 1),
                     (262, 3, 1, 1), (273, 4, 1, 0), (277, 3, 1, 1), (278, 3, 1, 30),
                     (279, 4, 1, 1200)] + extra)
    ifd_size = 2 + 12 * len(fields) + 4
    pixels_at = 8 + ifd_size
    out = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(fields))
    for tag, kind, count, value in fields:
        value = pixels_at if tag == 273 else 8 if tag == 330 else value
        packed = struct.pack("<HI", value, 0)[:4] if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0) + bytes(1200)
    open(name, "wb").write(out)
tiff("reduced-copy-first.tif", [(254, 4, 1, 1)])
tiff("sub-directories.tif", [(330, 4, 1, 8)])

# GIMP pictures: the header, and one cut short in it.
open("picture.xcf", "wb").write(b"gimp xcf v011\0" + struct.pack(">II", 70, 50) + bytes(64))
open("version-0.xcf", "wb").write(b"gimp xcf file\0" + struct.pack(">II", 70, 50) + bytes(64))
open("truncated.xcf", "wb").write(b"gimp xcf v011\0\0\0")
PY

# TGA without and with run-length coding; Netpbm, with comments between the numbers; XBM.
convert -size 70x50 xc:red picture.tga
convert -size 70x50 xc:red -compress RLE run-length.tga
convert -size 70x50 xc:red -compress none plain.pbm
convert -size 70x50 xc:red picture.pgm
convert -size 70x50 xc:red picture.ppm
convert -size 70x50 xc:red picture.pam
convert -size 70x50 xc:red picture.pfm
{
  printf 'P6\n# made by hand\n70 # the width\n50\n# and the largest value\n255\n'
  head -c $((70 * 50 * 3)) /dev/zero
} >comments.ppm
printf 'P6\n70 50\n0\n' >zero-largest.ppm
printf 'P7\nWIDTH 70\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n' >no-height.pam
# Larger ones, which gdk-pixbuf's TGA and PNM loaders read with a warning on standard error; a
# TGA cut short in its pixels goes to that loader, which tells the size and then warns.
convert -size 200x200 xc:red large.tga
convert -size 200x200 xc:red large.ppm
head -c 5000 large.tga >truncated.tga
convert -size 20x10 xc:white picture.xbm
{
  printf '/* An X bitmap */\n'
  cat picture.xbm
} >comment-first.xbm

# Photoshop documents as ImageMagick writes them: PSD (RGB, CMYK, indexed, two layers) and the
# large document format PSB.
convert -size 64x40 gradient:red-blue gradient.png
convert gradient.png picture.psd
convert gradient.png psb:picture.psb
convert gradient.png -colorspace CMYK cmyk.psd
convert gradient.png \( gradient.png -negate \) layered.psd
convert -size 64x40 xc:red indexed.psd
# And as GIMP exports it, where GIMP is installed: its batch mode, with a configuration folder of
# its own that is thrown away. A new configuration has GIMP start every plug-in it finds, to ask
# what each offers; this one points it at the two it uses, the Script-Fu batch interpreter and
# the PSD exporter, where Debian puts them. GIMP runs while the rest are made.
gimp_pid=
if command -v gimp >/dev/null 2>&1; then
  gimp_home=$(mktemp -d)
  gimp_plug_ins=/usr/lib/gimp/2.0/plug-ins
  if [ -x "$gimp_plug_ins/script-fu/script-fu" ] && [ -x "$gimp_plug_ins/file-psd/file-psd" ]; then
    mkdir -p "$gimp_home/plug-ins" "$gimp_home/GIMP/2.10"
    ln -s "$gimp_plug_ins/script-fu" "$gimp_plug_ins/file-psd" "$gimp_home/plug-ins"
    printf '(plug-in-path "%s/plug-ins")\n' "$gimp_home" >"$gimp_home/GIMP/2.10/gimprc"
  fi
  {
    XDG_CONFIG_HOME=$gimp_home XDG_CACHE_HOME=$gimp_home gimp -i -n --no-data --no-fonts -b "
      (let* ((image (car (gimp-image-new 64 40 RGB)))
             (layer (car (gimp-layer-new image 64 40 RGB-IMAGE \"a\" 100 LAYER-MODE-NORMAL))))
        (gimp-image-insert-layer image layer 0 0)
        (gimp-drawable-fill layer FILL-WHITE)
        (file-psd-save RUN-NONINTERACTIVE image layer \"$PWD/gimp.psd\" \"gimp.psd\" 0 0))" \
      -b '(gimp-quit 0)' >/dev/null 2>&1 || true
    rm -rf "$gimp_home"
  } &
  gimp_pid=$!
fi
# BigTIFF, as libtiff's tiffcp writes it, in both byte orders, turned a quarter.
convert gradient.png -orient RightTop orientation-6.tif
tiffcp -8 -B orientation-6.tif bigtiff-big-endian-orientation-6.tif
tiffcp -8 -L orientation-6.tif bigtiff-little-endian-orientation-6.tif
# Netpbm comments: straight after the kind, and one of 70 000 bytes.
{
  printf 'P6#c\n64 40\n255\n'
  head -c $((64 * 40 * 3)) /dev/zero
} >comment-after-kind.ppm
{
  printf 'P6\n#'
  head -c 70000 /dev/zero | tr '\0' c
  printf '\n64 40\n255\n'
  head -c $((64 * 40 * 3)) /dev/zero
} >long-comment.ppm
python3 - <<'PY'
import struct, zlib
# An iOS PNG: Apple's CgBI chunk before the header chunk (its data as Xcode writes it).
png = open("gradient.png", "rb").read()
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open("ios-cgbi.png", "wb").write(png[:8] + chunk(b"CgBI", bytes.fromhex("50002006")) + png[8:])
# JPEG segments: its EXIF block (orientation 6) moved after the frame header; 1100 comments
# before the frame header.
jpeg = open("orientation-6.jpg", "rb").read()
segments, at = [], 2
while jpeg[at + 1] != 0xDA:
    length = struct.unpack(">H", jpeg[at + 2:at + 4])[0]
    segments.append(jpeg[at:at + 2 + length])
    at += 2 + length
exif = [s for s in segments if s[1] == 0xE1]
others = [s for s in segments if s[1] != 0xE1]
frame = next(i for i, s in enumerate(others) if s[1] == 0xC0)
moved = others[:frame + 1] + exif + others[frame + 1:]
open("exif-after-frame.jpg", "wb").write(jpeg[:2] + b"".join(moved) + jpeg[at:])
comments = b"".join(b"\xff\xfe" + struct.pack(">H", 2 + 8) + b"comment%d" % (i % 10) for i in range(1100))
stored = open("stored-400x100.jpg", "rb").read()
open("comments-1100.jpg", "wb").write(stored[:2] + comments + stored[2:])
# A WebP with a chunk of odd length (padded to even) before its EXIF chunk.
webp = open("orientation-6.webp", "rb").read()
vp8x_end = 12 + 8 + 10
odd = b"ODDS" + struct.pack("<I", 5) + b"abcde" + b"\0"
body = webp[12:vp8x_end] + odd + webp[vp8x_end:]
open("odd-chunk-before-exif.webp", "wb").write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body)
# An icon whose larger entry's picture starts past the end of the file.
bmp = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, 0, 0, 0, 0, 0) + bytes(16 * 16 * 4 + 64)
directory_end = 6 + 2 * 16
entries = struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(bmp), directory_end)
entries += struct.pack("<BBBBHHII", 48, 48, 0, 0, 1, 32, 16, directory_end + len(bmp) + 100)
open("entry-past-end.ico", "wb").write(struct.pack("<HHH", 0, 1, 2) + entries + bmp)
PY
rm gradient.png orientation-6.tif

head -c 100 orientation-6.jpg >truncated.jpg
head -c 8 picture.png >truncated.png
head -c 20 little-endian.tif >truncated.tif
printf 'Not a picture, only text.\n' >text.jpg
: >empty.png
# The start of an AVIF file, and nothing after it: gdk-pixbuf's AVIF loader fails to close on it
# without saying why.
printf '\0\0\0\x1cftypavif\0\0\0\0avifmif1miaf' >header-only.avif
mkdir folder.jpg
mkfifo pipe.jpg
ln -s /dev/null device.jpg
cp orientation-1.jpg unreadable.jpg
chmod 000 unreadable.jpg
cp orientation-6.jpg "$(printf 'name with spaces \xff\xfe.jpg')"

# HEIF, AVIF, DNG and JPEG XL pictures from tools/picture_writer (QUILLFEN_PICTURE_WRITER, run
# under the emulator that QUILLFEN_EMULATOR names, if any): turned by the container (irot, imir)
# or by an EXIF orientation inside, or both; a HEIC whose EXIF item claims 512 MiB; DNG files
# with a small preview first and the raw picture after it; JPEG XL, bare and in its container,
# turned by its orientation.
if [ -n "${QUILLFEN_PICTURE_WRITER:-}" ]; then
  read -ra writer <<<"${QUILLFEN_EMULATOR:-}"
  writer+=("$QUILLFEN_PICTURE_WRITER")
  "${writer[@]}" heic stored-64x48.heic 64 48
  "${writer[@]}" heic irot-6.heic 64 48 6
  "${writer[@]}" heic exif-6.heic 64 48 1 6
  "${writer[@]}" heic irot-6-exif-6.heic 64 48 6 6
  "${writer[@]}" avif stored-64x48.avif 64 48
  "${writer[@]}" avif irot-8.avif 64 48 8
  "${writer[@]}" heic-huge-exif huge-exif.heic
  head -c 200 stored-64x48.heic >truncated.heic
  "${writer[@]}" dng preview-first.dng 32 24 96 64 1
  "${writer[@]}" dng preview-first-orientation-6.dng 32 24 96 64 6
  head -c 400 preview-first.dng >truncated.dng
  "${writer[@]}" jxl stored-64x48.jxl 64 48 1
  "${writer[@]}" jxl-container orientation-6.jxl 64 48 6
  head -c 2 stored-64x48.jxl >truncated.jxl
  # A codestream whose header's fields are out of range: libjxl says why on standard error.
  {
    printf '\xff\x0a'
    head -c 14 /dev/zero
  } >bad-fields.jxl
fi
[ -z "$gimp_pid" ] || wait "$gimp_pid"

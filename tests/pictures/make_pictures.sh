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

# The same in a PNG: an eXIf chunk after the header chunk.
png_with_orientation() {  # png, output, orientation 1-8
  local chunk crc
  chunk=$(mktemp)
  {
    printf 'eXIfII*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0'
    printf "\\x0$3"
    printf '\0\0\0\0\0\0\0'
  } >"$chunk"
  # gzip ends with the CRC-32 of its input, least significant byte first; PNG wants it first.
  crc=$(gzip -c <"$chunk" | tail -c 8 | head -c 4 | od -An -tx1 | awk '{print $4 $3 $2 $1}')
  {
    head -c 33 "$1"
    printf '\0\0\0\x1a'
    cat "$chunk"
    printf "\\x${crc:0:2}\\x${crc:2:2}\\x${crc:4:2}\\x${crc:6:2}"
    tail -c +34 "$1"
  } >"$2"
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
convert -size 320x240 xc:green -define tiff:endian=lsb little-endian.tif
convert -size 320x240 xc:green -orient RightTop -define tiff:endian=msb big-endian-orientation-6.tif
convert -size 64x48 xc:white picture.gif

head -c 100 orientation-6.jpg >truncated.jpg
head -c 8 picture.png >truncated.png
head -c 20 little-endian.tif >truncated.tif
printf 'Not a picture, only text.\n' >text.jpg
: >empty.png
mkdir folder.jpg
cp orientation-1.jpg unreadable.jpg
chmod 000 unreadable.jpg
cp orientation-6.jpg "$(printf 'name with spaces \xff\xfe.jpg')"

# HEIF, AVIF and DNG pictures from the tests' own writer (QUILLFEN_PICTURE_WRITER, a command):
# turned by the container (irot, imir) or by an EXIF orientation inside, or both; a HEIC whose
# EXIF item claims 512 MiB; DNG files with a small preview first and the raw picture after it.
if [ -n "${QUILLFEN_PICTURE_WRITER:-}" ]; then
  read -ra writer <<<"$QUILLFEN_PICTURE_WRITER"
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
fi

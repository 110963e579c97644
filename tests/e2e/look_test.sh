#!/usr/bin/env bash
# The window as it is seen, judged from a screenshot of the real program, at a desktop font
# resolution or under a theme: its size is the design's times the scale, every text lies
# inside its control and under none other, and stands out from what it is drawn on by a
# contrast of at least 4.5:1 (WCAG AA). At 96 dpi under GTK's own theme the window must be the
# reference screenshot, pixel for pixel.
# Usage: look_test.sh CASE PROGRAM OUTPUT_DIR
# CASE: xsettings-DPI (Xft/DPI from an XSETTINGS daemon, xsettingsd), xrdb-DPI (the Xft.dpi X
# resource), theme-NAME (gtk-theme-name, at the X server's own resolution), default (nothing
# set). The screenshot is left in OUTPUT_DIR/look-CASE.png.
# The program is started with tests/pictures' phone.jpg (QUILLFEN_PICTURES), so that every
# field and caption holds a text.
set -uo pipefail

case_name=$1
read -ra emulator <<<"${QUILLFEN_EMULATOR:-}"
program=("${emulator[@]}" "$2")
output_dir=$3
mkdir -p "$output_dir"
title='Расчет размера печатаемого изображения'
reference=$(dirname "$0")/window_reference.png
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
trap 'x_session_end; rm -rf "$work"' EXIT

fail() {
  echo "FAIL [$case_name]: $*"
  [ -s "$work/stderr" ] && head -n 20 "$work/stderr" | cut -c 1-300 | sed 's/^/  stderr: /'
  exit 1
}

# The design in pixels at 96 dpi, in creation order (a later control lies over an earlier one):
# name, kind (caption strip, field, button), left, top, width, height.
controls='
Label1 strip 8 4 440 30
Label2 strip 8 54 440 31
Label3 strip 8 85 440 29
Label6 strip 8 124 336 30
Edit1 field 360 8 56 25
Edit2 field 288 56 56 25
Edit3 field 288 88 56 25
Button1 button 352 124 96 30
Edit4 field 8 160 440 25
Edit5 field 8 188 440 29
Edit6 field 8 216 440 29'
client_width=455
client_height=250

# dpi / 96 to the nearest quarter, never below 1; "1" up to 108 dpi.
factor_for() {  # dpi
  awk -v dpi="$1" 'BEGIN { q = dpi / 96 * 4; r = int(q); if (q - r > 0.5) r++; print (r > 4 ? r / 4 : 1) }'
}

scaled() {  # design pixels
  awk -v v="$1" -v f="$factor" 'BEGIN { print int(v * f + 0.5) }'
}

# GTK's own settings that would make screenshots differ from moment to moment or hide a
# field's text under its selection: no blinking caret, no selection on entering a field.
settings_rc() {  # [theme]
  {
    echo 'gtk-cursor-blink = 0'
    echo 'gtk-entry-select-on-focus = 0'
    [ -n "${1:-}" ] && echo "gtk-theme-name = \"$1\""
  } >"$work/gtkrc"
}

xsettings_ready() {
  seen=$(tail -n 1 "$work/xsettingsd.log")
  grep -q 'Took ownership of selection _XSETTINGS_S0' "$work/xsettingsd.log"
}

# The inside of the precise size's field, away from its frame, as ImageMagick's geometry
# (WIDTHxHEIGHT+X+Y) in the screenshot: set once the scale is known.
answer_inside=""

# The program has drawn its answer: the precise size's field (empty at start) shows a text, its
# inside having more than its own background's colour; and the window is as it was in the
# screenshot before (a slow machine, or an emulator, draws it for a while).
answer_drawn() {
  local colours
  [ -f "$work/shot.png" ] && mv "$work/shot.png" "$work/before.png"
  import -window "$window" "$work/shot.png" 2>/dev/null || {
    seen="no screenshot"
    return 1
  }
  colours=$(convert "$work/shot.png" -crop "$answer_inside" +repage -format %k info:)
  seen="$colours colours inside the precise size's field"
  ((colours > 2)) || return 1
  seen="$seen; the window still changing"
  [ -f "$work/before.png" ] &&
    [ "$(compare -metric AE "$work/before.png" "$work/shot.png" /dev/null 2>&1)" == 0 ]
}

settings_rc
factor=1
case $case_name in
  xsettings-*)
    dpi=${case_name#xsettings-}
    factor=$(factor_for "$dpi")
    x_start_server 1920x1080
    echo "Xft/DPI $((dpi * 1024))" >"$work/xsettingsd.conf"
    xsettingsd -c "$work/xsettingsd.conf" >"$work/xsettingsd.log" 2>&1 &
    x_watch xsettingsd $!
    wait_for "xsettingsd to own the settings selection" xsettings_ready
    ;;
  xrdb-*)
    dpi=${case_name#xrdb-}
    factor=$(factor_for "$dpi")
    x_start_server 1920x1080
    echo "Xft.dpi: $dpi" | xrdb -merge || fail "xrdb could not set Xft.dpi"
    ;;
  theme-*)
    [ -f "/usr/share/themes/${case_name#theme-}/gtk-2.0/gtkrc" ] ||
      fail "the theme ${case_name#theme-} is not installed"
    settings_rc "${case_name#theme-}"
    x_start_server 1920x1080
    ;;
  default) x_start_server 1920x1080 ;;
  *) fail "no such case" ;;
esac
x_start_window_manager
# The pointer away from the window: no control is drawn as under the pointer.
xdotool mousemove 0 0

env GTK2_RC_FILES="$work/gtkrc" "${program[@]}" "${QUILLFEN_PICTURES:?}/phone.jpg" \
  >"$work/stdout" 2>"$work/stderr" &
x_watch program $!
x_wait_for_window "$title" "the main window"
window=$x_found

# The client area is the design's times the scale.
size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[ "$size" == "$(scaled $client_width)x$(scaled $client_height)" ] ||
  fail "the window is $size, not the design's $client_width x $client_height times $factor"

answer_inside="$(($(scaled 440) - 12))x$(($(scaled 25) - 12))"
answer_inside+="+$(($(scaled 8) + 6))+$(($(scaled 188) + 6))"
wait_for "the answer for phone.jpg to be drawn" answer_drawn
shot=$output_dir/look-$case_name.png
cp "$work/shot.png" "$shot"

# At 96 dpi under GTK's own theme, the window as it has always been.
if [[ $case_name == *-96 ]]; then
  differing=$(compare -metric AE "$reference" "$shot" "$work/difference.png" 2>&1 >/dev/null)
  [ "$differing" == 0 ] || fail "$differing pixels differ from $reference (see $shot)"
fi

# Each control's texts, from the pixels. A control is seen where no later control lies over it
# (a field lies over its caption strip: the field's columns are not the strip's). Its background
# is its commonest colour there; its ink, every pixel with a contrast of at least 1.3:1 to that.
# A field is judged inside its frame: going out from its middle, the first row and column that
# differ from the background nearly all along (but for a rounded frame's corners) (frames do not scale, and a field is as tall as its font
# needs, not as its design). A text pixel next to where the control stops being seen is a text
# cut off by its edge or running under another control; in a field, the text keeps a pixel more
# than the field's inner border from the frame at its end, as one cut off by the field would
# not. The text's contrast is the largest of an ink pixel to the background.
convert "$shot" -depth 8 rgb:- | od -An -v -tu1 -w3 |
  awk -v width="$(scaled $client_width)" -v f="$factor" -v controls="$controls" '
    function round(v) { return int(v * f + 0.5) }
    function linear(c) { c /= 255; return c <= 0.03928 ? c / 12.92 : exp(2.4 * log((c + 0.055) / 1.055)) }
    # Kept per colour: a screenshot has few, each looked at many times.
    function luminance(rgb) {
      if (!(rgb in lum))
        lum[rgb] = 0.2126 * linear(int(rgb / 65536)) + 0.7152 * linear(int(rgb / 256) % 256) + 0.0722 * linear(rgb % 256)
      return lum[rgb]
    }
    function contrast(a, b,   la, lb) {
      la = luminance(a); lb = luminance(b)
      return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05)
    }
    # A later field may be taller than its design (as tall as its font needs): it grows
    # downwards, over all of the control below its top, or by half its height.
    function seen(i, x, y,   j) {
      if (x < x0[i] || x >= x1[i] || y < y0[i] || y >= y1[i]) return 0
      for (j = i + 1; j <= n; j++)
        if (x >= left[j] && x < right[j] && y >= top[j] &&
            (top[j] >= top[i] || y < bottom[j] + (bottom[j] - top[j]) / 2)) return 0
      return 1
    }
    function find_background(i,   x, y, c) {
      delete count
      for (y = y0[i]; y < y1[i]; y++)
        for (x = x0[i]; x < x1[i]; x++)
          if (seen(i, x, y)) count[rgb[y * width + x]]++
      background = -1
      for (c in count) if (background < 0 || count[c] > count[background]) background = c
    }
    # A button may be shaded from top to bottom: its background is the commonest colour of each row.
    function row_background(i, y,   x, c) {
      if ((i, y) in row_mode) return row_mode[i, y]
      delete row_count
      row_mode[i, y] = background
      for (x = x0[i]; x < x1[i]; x++) if (seen(i, x, y)) row_count[rgb[y * width + x]]++
      for (c in row_count) if (row_count[c] > row_count[row_mode[i, y]]) row_mode[i, y] = c
      return row_mode[i, y]
    }
    function under(i, y) { return kind[i] == "button" ? row_background(i, y) : background }
    # A rounded frame leaves its corners inside the rows and columns of its sides.
    function corner(i, x, y) {
      return kind[i] == "field" && (x - x0[i] < 3 || x1[i] - 1 - x < 3) && (y - y0[i] < 3 || y1[i] - 1 - y < 3)
    }
    function ink(i, x, y) { return differs(i, x, y, 1.3) }
    function differs(i, x, y, least) {
      return seen(i, x, y) && contrast(rgb[y * width + x], under(i, y)) >= least
    }
    # Whether row y (or column x, when "column") is a line nearly all along: a frame may be
    # drawn faintly.
    function frame_line(i, along, at,   k, from, to, all, inked) {
      from = along == "row" ? x0[i] : y0[i]; to = along == "row" ? x1[i] : y1[i]
      all = 0; inked = 0
      for (k = from; k < to; k++) {
        if (along == "row" ? !seen(i, k, at) : !seen(i, at, k)) continue
        all++
        if (along == "row" ? differs(i, k, at, 1.1) : differs(i, at, k, 1.1)) inked++
      }
      return all > 0 && inked >= 0.9 * all
    }
    function inside_frame(i,   middle, y, x) {
      middle = int((y0[i] + y1[i]) / 2)
      for (y = middle; y < y1[i]; y++) if (frame_line(i, "row", y)) { y1[i] = y; break }
      for (y = middle; y >= y0[i]; y--) if (frame_line(i, "row", y)) { y0[i] = y + 1; break }
      middle = int((x0[i] + x1[i]) / 2)
      for (x = middle; x < x1[i]; x++) if (frame_line(i, "column", x)) { x1[i] = x; break }
      for (x = middle; x >= x0[i]; x--) if (frame_line(i, "column", x)) { x0[i] = x + 1; break }
    }
    function meets_edge(i, x, y,   k) {
      if (!seen(i, x - 1, y) || !seen(i, x, y - 1) || !seen(i, x, y + 1)) return 1
      for (k = 1; k <= (kind[i] == "field" ? 3 : 1); k++) if (!seen(i, x + k, y)) return 1
      return 0
    }
    BEGIN {
      count_lines = split(controls, lines, "\n")
      n = 0
      for (k = 1; k <= count_lines; k++) {
        if (split(lines[k], field, " ") != 6) continue
        n++
        name[n] = field[1]; kind[n] = field[2]
        left[n] = round(field[3]); top[n] = round(field[4])
        right[n] = round(field[3] + field[5]); bottom[n] = round(field[4] + field[6])
        x0[n] = left[n]; x1[n] = right[n]; y0[n] = top[n]; y1[n] = bottom[n]
      }
    }
    # Each pixel by its place in the screenshot, row after row (one number is a quicker key
    # than a pair).
    { rgb[NR - 1] = $1 * 65536 + $2 * 256 + $3 }
    END {
      bad = 0
      for (i = 1; i <= n; i++) {
        find_background(i)
        if (kind[i] == "field") {
          inside_frame(i)
          find_background(i)
        } else if (kind[i] == "button") {
          x0[i] += 4; x1[i] -= 4; y0[i] += 4; y1[i] -= 4
        }
        inked = 0; best = 1; text = background; text_on = background; cut = ""
        for (y = y0[i]; y < y1[i]; y++)
          for (x = x0[i]; x < x1[i]; x++) {
            if (!ink(i, x, y) || corner(i, x, y)) continue
            inked++
            r = contrast(rgb[y * width + x], under(i, y))
            if (r > best) { best = r; text = rgb[y * width + x]; text_on = under(i, y) }
            if (cut == "" && meets_edge(i, x, y)) cut = x "," y
          }
        printf "%-8s inside %d,%d-%d,%d: text #%06x on #%06x, contrast %.2f, %d text pixels\n", name[i], x0[i], y0[i], x1[i] - 1, y1[i] - 1, text, text_on, best, inked
        if (inked == 0) { print "  no text seen in " name[i]; bad = 1 }
        else if (best < 4.5) { printf "  %s: contrast %.2f is below 4.5\n", name[i], best; bad = 1 }
        if (cut != "") { print "  " name[i] ": its text meets the edge of where it is seen at " cut; bad = 1 }
      }
      exit bad
    }' >"$work/judged" || fail "$(cat "$work/judged")"
cat "$work/judged"
grep -v -e '^$' "$work/stderr" && fail "the program wrote to standard error"
exit 0

// One picture's record: its name and the texts that the window shows for its size, and the
// three forms a record is written in.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "calc/print_size.h"
#include "picture/picture_size.h"

namespace sizes {

struct Record {
  std::string name;  // as given, in the file system's bytes
  // The window's texts, in the order of texts::kFieldNames after the name: the width and height
  // fields, the megapixels, the whole size, the precise size, and the doubled resolution's line.
  std::array<std::string, 10> fields;
  friend bool operator==(const Record&, const Record&) = default;
};

// The record of a picture of `size` printed at the resolution field's text `resolution`: the
// window's own calculation, as its Calculate fills in the window. Raises as Calculate does (a
// resolution that is not a number, or an overflow).
Record RecordOf(std::string name, std::string_view resolution, picture::Size size);

// A name made safe to show on a terminal and kept on one line: control characters (C0, DEL
// and C1), the marks that reorder text around them, backslashes and bytes that are not UTF-8
// are written as escapes (\t, \n, \r, \\, \xHH for a byte, \u{HHHH} for a character).
std::string ShownOnTerminal(std::string_view name);

// A name as a field of tab-separated values: tab, newline, carriage return and backslash as
// \t, \n, \r and \\, other control bytes as \xHH; other bytes as they are.
std::string TsvField(std::string_view name);

// The line of field names, and a record, as tab-separated values (each line ends in "\n"). On a
// terminal the name is written as ShownOnTerminal writes it.
std::string TsvHeadings();
std::string TsvLine(const Record& record, bool terminal);

// A record as one JSON object on a line, every value a string with the window's text. A name
// that is not UTF-8 is written with U+FFFD for each byte that is not, and its bytes are given
// whole in base64 in one more field, "name_bytes". Control characters, the C1 range and the
// reordering marks are written as \u escapes, so that the line is safe on a terminal too.
std::string JsonLine(const Record& record);

// Aligned columns for a terminal, the name last: pixels, megapixels, the whole, precise and
// doubled-resolution sizes. A column is as wide as its heading and its widest value so far.
class Table {
 public:
  explicit Table(std::string_view doubled_dpi);
  std::string Headings();
  std::string Line(const Record& record);

 private:
  std::string Row(const std::array<std::string, 6>& cells);
  std::array<std::size_t, 5> widths_{};
  std::string doubled_heading_;
};

}  // namespace sizes

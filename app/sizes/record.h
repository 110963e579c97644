// One picture's record: its name and the texts that the window shows for its size, and the
// three forms a record is written in.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/terminal.h"
#include "calc/print_size.h"
#include "picture/picture_size.h"

namespace sizes {

// The window's texts for one picture, as its Calculate fills them in.
struct Record {
  std::string name;   // as given, in the file system's bytes
  std::string width;  // the width and height fields, in pixels
  std::string height;
  std::string megapixels;
  std::string width_cm;  // the whole size
  std::string height_cm;
  std::string precise_width_cm;
  std::string precise_height_cm;
  std::string doubled_dpi;  // the doubled resolution's line
  std::string doubled_width_cm;
  std::string doubled_height_cm;
  friend bool operator==(const Record&, const Record&) = default;
};

// The fields after the name, in the order of texts::kFieldNames (tab-separated values and JSON).
inline constexpr std::array<std::string Record::*, 10> kFieldsAfterName = {
    &Record::width,
    &Record::height,
    &Record::megapixels,
    &Record::width_cm,
    &Record::height_cm,
    &Record::precise_width_cm,
    &Record::precise_height_cm,
    &Record::doubled_dpi,
    &Record::doubled_width_cm,
    &Record::doubled_height_cm};

// Their texts, in that order.
std::array<std::string, 10> FieldTexts(const Record& record);

// The record of a picture of `size` printed at the resolution field's text `resolution`: the
// window's own calculation, as its Calculate fills in the window. Raises as Calculate does (a
// resolution that is not a number, or an overflow).
Record RecordOf(std::string name, std::string_view resolution, picture::Size size);

using terminal::ShownOnTerminal;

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

// Aligned columns for a terminal `columns` wide, the name last: pixels, megapixels, the whole
// size, the precise size (only where there is room for it beside a name of 40 columns: 120
// columns and more) and the doubled resolution's. A column is as wide as its heading and its
// widest value so far; at 80 columns a name of up to 35 columns fits beside the sizes of an
// ordinary picture, and a longer one runs on past the edge of the terminal.
class Table {
 public:
  Table(std::string_view doubled_dpi, unsigned columns);
  std::string Headings();
  std::string Line(const Record& record);

  // The least width of a terminal that shows the precise size.
  static constexpr unsigned kPreciseColumns = 120;

 private:
  std::string Row(std::vector<std::string> cells);
  bool precise_;
  std::vector<std::size_t> widths_;
  std::string doubled_heading_;
};

}  // namespace sizes

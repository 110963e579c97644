// One picture's record: its name, how it was read, and the texts that the window shows for its
// size; the fields of a record as one list; and the writers of the three forms.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/terminal.h"
#include "calc/print_size.h"
#include "picture/picture_size.h"

namespace sizes {

enum class Form {
  kTable,  // aligned columns, for a person at a terminal
  kTsv,    // tab-separated values after a line of field names
  kJson,   // one JSON object a line
};

// A print that each picture is to cover (--print-size).
struct PrintSize {
  std::string label;  // as the table's heading names it: "20x30", "A4"
  double width_cm = 0;
  double height_cm = 0;
};

// The resolution at which a picture covers the print.
struct PrintCoverage {
  std::string width_cm;  // the print's sides, as number texts
  std::string height_cm;
  std::string dpi;       // whole dots per inch, as a number text
  bool reached = false;  // at least the resolution that the run works at
};

struct Record {
  std::string name;    // as given, in the file system's bytes
  picture::Size size;  // in pixels, as shown, with its format and whether it was turned
  std::string dpi;     // the resolution worked at
  std::string megapixels;
  calc::Lengths whole;  // in centimetres, as the window's lines show them
  calc::Lengths precise;
  calc::DoubledResolutionSize doubled;
  std::optional<PrintCoverage> print;
};

// The record of a picture of `size` printed at the resolution text `resolution` (the window's
// own calculation), and covering `print` if there is one. Raises as the window's Calculate does
// (a resolution that is not a number, or an overflow).
Record RecordOf(std::string name, std::string_view resolution, const picture::Size& size,
                const std::optional<PrintSize>& print = std::nullopt);

// A field's value: a text, a number's text (the window's digits, or +Inf, -Inf and Nan, which
// are no number), or a yes or no that may be unknown.
struct Number {
  std::string digits;
};
using FieldValue = std::variant<std::string_view, Number, std::optional<bool>>;

struct Field {
  std::string_view name;
  FieldValue (*value)(const Record& record);
};

// The fields after the name, in the order of the tab-separated values and of JSON; the print's
// come after them in a run with --print-size.
extern const std::array<Field, 13> kFields;
extern const std::array<Field, 4> kPrintFields;

using terminal::ShownOnTerminal;

// A name as a field of tab-separated values: tab, newline, carriage return and backslash as
// \t, \n, \r and \\, other control bytes as \xHH; other bytes as they are.
std::string TsvField(std::string_view name);

// What every record of a run is written with.
struct WriterSettings {
  Form form = Form::kTable;
  std::string dpi;          // the resolution worked at, as a number text
  std::string doubled_dpi;  // twice it
  std::optional<PrintSize> print;
  unsigned columns = 80;  // of the terminal, for the table
  bool terminal = false;  // standard output is a terminal
};

// Writes the records of a run in one form, chosen once.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  // The line of headings (each line ends in "\n"); empty where the form has none.
  virtual std::string Headings() = 0;
  virtual std::string Line(const Record& record) = 0;
};

// Tab-separated values: a line of field names, then a line a record. On a terminal the name is
// written as ShownOnTerminal writes it.
//
// JSON: one object a line, numbers as JSON numbers (the window's digits; +Inf, -Inf and Nan as
// null), the pixels as integers, yes and no as true and false. A name that is not UTF-8 is
// written with U+FFFD for each byte that is not, and its bytes are given whole in base64 in one
// more field, "name_bytes". Control characters, the C1 range and the reordering marks are
// written as \u escapes, so that the line is safe on a terminal too.
//
// The table: aligned columns for a terminal `columns` wide, the name last: pixels, megapixels,
// the whole size, the precise size, the doubled resolution's, the print's resolution, and the
// format. The precise size, and after it the format, are left out where they would leave the
// name fewer than kNameColumns: at 80 columns both are, at 120 the format is. A column is as
// wide as its heading and its widest value so far.
std::unique_ptr<RecordWriter> MakeRecordWriter(const WriterSettings& settings);

// The columns that the table keeps for a name at least: an ordinary photo's, in a folder.
inline constexpr std::size_t kNameColumns = 30;

std::unique_ptr<RecordWriter> MakeRecordWriter(const WriterSettings& settings);

}  // namespace sizes

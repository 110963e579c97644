/*
 * Turns a picture's pixel size into the texts of a record, and records into lines of output.
 * RecordOf runs the size calculation once and keeps its results mostly as texts, so that the
 * writers format no measurements themselves. Two lists pair a field's name with a function that
 * reads its value; the tab-separated and JSON writers walk them in order, while the table lays out
 * its own columns. A writer is made once for a run and asked for its headings before its lines,
 * and the table's column widths carry over from one call to the next.
 */
#include "app/sizes/record.h"

#include <glib.h>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "app/sizes/texts.h"

namespace sizes {

namespace {

// Pixel counts go in as a Number rather than as a text, so that JSON writes them without quotes.
Number Integer(int value) { return {std::to_string(value)}; }

}  // namespace

// clang-format off
const std::array<Field, 13> kFields = {{
    {texts::kWidthField, [](const Record& r) -> FieldValue { return Integer(r.size.width); }},
    {texts::kHeightField, [](const Record& r) -> FieldValue { return Integer(r.size.height); }},
    {texts::kMegapixelsField, [](const Record& r) -> FieldValue { return Number{r.megapixels}; }},
    {texts::kWidthCmField, [](const Record& r) -> FieldValue { return Number{r.whole.width}; }},
    {texts::kHeightCmField, [](const Record& r) -> FieldValue { return Number{r.whole.height}; }},
    {texts::kPreciseWidthCmField,
     [](const Record& r) -> FieldValue { return Number{r.precise.width}; }},
    {texts::kPreciseHeightCmField,
     [](const Record& r) -> FieldValue { return Number{r.precise.height}; }},
    {texts::kDoubledDpiField, [](const Record& r) -> FieldValue { return Number{r.doubled.dpi}; }},
    {texts::kDoubledWidthCmField,
     [](const Record& r) -> FieldValue { return Number{r.doubled.size.width}; }},
    {texts::kDoubledHeightCmField,
     [](const Record& r) -> FieldValue { return Number{r.doubled.size.height}; }},
    {texts::kDpiField, [](const Record& r) -> FieldValue { return Number{r.dpi}; }},
    {texts::kFormatField, [](const Record& r) -> FieldValue { return r.size.format; }},
    {texts::kTurnedField, [](const Record& r) -> FieldValue { return r.size.turned; }},
}};

// These functions read `print` without testing it, so they may meet only records that RecordOf was
// given a print for. FieldsOf adds them when the writer's settings have one; Run keeps the two in
// step by taking both from the same request.
const std::array<Field, 4> kPrintFields = {{
    {texts::kPrintWidthCmField,
     [](const Record& r) -> FieldValue { return Number{r.print->width_cm}; }},
    {texts::kPrintHeightCmField,
     [](const Record& r) -> FieldValue { return Number{r.print->height_cm}; }},
    {texts::kPrintDpiField, [](const Record& r) -> FieldValue { return Number{r.print->dpi}; }},
    {texts::kPrintDpiReachedField,
     [](const Record& r) -> FieldValue { return std::optional<bool>(r.print->reached); }},
}};
// clang-format on

Record RecordOf(std::string name, std::string_view resolution, const picture::Size& size,
                const std::optional<PrintSize>& print) {
  const std::string width = std::to_string(size.width);
  const std::string height = std::to_string(size.height);
  calc::PrintSizeResults results = calc::CalculatePrintSize({resolution, width, height});
  // A failed calculation comes back as a stored exception. It has to be raised here, before the
  // optional results below are read.
  if (results.error) std::rethrow_exception(results.error);
  // `dpi` is read and not moved from, because the comparison with the print's resolution needs it
  // again.
  Record record{.name = std::move(name),
                .size = size,
                .dpi = calc::NumberText(*results.dpi),
                .megapixels = std::move(*results.megapixels),
                .whole = std::move(*results.whole),
                .precise = std::move(*results.precise),
                .doubled = std::move(*results.doubled)};
  if (print) {
    // The numbers are compared, not their texts, and equality counts: 300 reached in a run at 300
    // is enough.
    const double dpi =
        calc::CoveringResolution(size.width, size.height, print->width_cm, print->height_cm);
    record.print = PrintCoverage{.width_cm = calc::NumberText(print->width_cm),
                                 .height_cm = calc::NumberText(print->height_cm),
                                 .dpi = calc::NumberText(dpi),
                                 .reached = dpi >= *results.dpi};
  }
  return record;
}

namespace {

using terminal::AppendByteEscape;
using terminal::AppendShortEscape;
using terminal::ForEachCharacter;
using terminal::NeedsEscape;

// The fields of a run's records: the print's too when there is a print.
std::vector<Field> FieldsOf(const WriterSettings& settings) {
  // Headings and lines both follow this order, so a field added to either list shows up in both at
  // the same place.
  std::vector<Field> fields(kFields.begin(), kFields.end());
  if (settings.print) fields.insert(fields.end(), kPrintFields.begin(), kPrintFields.end());
  return fields;
}

// Unknown becomes an empty text, which is an empty tab-separated field. JSON tests for it first
// and writes null.
std::string_view FlagText(const std::optional<bool>& flag) {
  if (!flag) return {};
  return *flag ? texts::kTrue : texts::kFalse;
}

class TsvWriter final : public RecordWriter {
 public:
  explicit TsvWriter(const WriterSettings& settings)
      : fields_(FieldsOf(settings)), terminal_(settings.terminal) {}

  // A tab goes before each field and none after the last: 13 fields and the name make 14 columns,
  // or 18 with the print's four.
  std::string Headings() override {
    std::string line(texts::kNameField);
    for (const Field& field : fields_) line.append("\t").append(field.name);
    return line.append("\n");
  }

  std::string Line(const Record& record) override {
    std::string line = terminal_ ? ShownOnTerminal(record.name) : TsvField(record.name);
    for (const Field& field : fields_) {
      line.push_back('\t');
      std::visit(
          [&line](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            // Digits go in unchanged, +Inf and Nan included. Texts are escaped, since a tab or
            // newline inside one would shift the columns or split the line.
            if constexpr (std::is_same_v<Value, Number>) {
              line.append(value.digits);
            } else if constexpr (std::is_same_v<Value, std::string_view>) {
              line.append(TsvField(value));
            } else {
              line.append(FlagText(value));
            }
          },
          field.value(record));
    }
    return line.append("\n");
  }

 private:
  std::vector<Field> fields_;
  bool terminal_;
};

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  ForEachCharacter(
      text, [&out](unsigned char) { out.append("\xEF\xBF\xBD"); },
      [&out](gunichar c, std::string_view bytes) {
        if (c == '"' || c == '\\') {
          out.push_back('\\');
          out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
          out.append("\\n");
        } else if (c == '\t') {
          out.append("\\t");
        } else if (c == '\r') {
          out.append("\\r");
        } else if (NeedsEscape(c)) {
          // Room for a backslash, the u, four digits and the closing zero: 7 bytes. That suits
          // characters up to U+FFFF; one beyond would need a surrogate pair, so NeedsEscape must
          // not pick any.
          char escape[8];
          g_snprintf(escape, sizeof escape, "\\u%04X", c);
          out.append(escape);
        } else {
          out.append(bytes);
        }
      });
  out.push_back('"');
}

void AppendJsonName(std::string& out, std::string_view name) {
  // The opening brace alone is one byte, so the first name gets no comma and later ones do. This
  // relies on the line starting with exactly "{".
  if (out.size() > 1) out.push_back(',');
  AppendJsonString(out, name);
  out.push_back(':');
}

// The window's digits are JSON's, capital E included; what is no number is null.
void AppendJsonNumber(std::string& out, std::string_view digits) {
  // The spellings must match those of the number texts exactly: any other text is written
  // unquoted, and a new special value would make the line invalid JSON.
  const bool number = !digits.empty() && digits != "+Inf" && digits != "-Inf" && digits != "Nan";
  out.append(number ? digits : "null");
}

class JsonWriter final : public RecordWriter {
 public:
  explicit JsonWriter(const WriterSettings& settings) : fields_(FieldsOf(settings)) {}

  std::string Headings() override { return {}; }

  std::string Line(const Record& record) override {
    std::string line = "{";
    AppendJsonName(line, texts::kNameField);
    AppendJsonString(line, record.name);
    // A name of the single byte FF, for example, is written as U+FFFD, with "/w==" as its bytes.
    if (!g_utf8_validate(record.name.data(), static_cast<gssize>(record.name.size()), nullptr)) {
      // GLib allocates the base64 text; the pointer frees it even if appending to the line throws.
      const std::unique_ptr<gchar, decltype(&g_free)> bytes(
          g_base64_encode(reinterpret_cast<const guchar*>(record.name.data()), record.name.size()),
          &g_free);
      AppendJsonName(line, texts::kNameBytesField);
      AppendJsonString(line, bytes.get());
    }
    for (const Field& field : fields_) {
      AppendJsonName(line, field.name);
      std::visit(
          [&line](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, Number>) {
              AppendJsonNumber(line, value.digits);
            } else if constexpr (std::is_same_v<Value, std::string_view>) {
              AppendJsonString(line, value);
            } else {
              // This tests whether the flag is known, not whether it is true: a known no is
              // written as false.
              line.append(value ? FlagText(value) : "null");
            }
          },
          field.value(record));
    }
    return line.append("}\n");
  }

 private:
  std::vector<Field> fields_;
};

std::string Pair(std::string_view first, std::string_view second) {
  return std::string(first).append(texts::kTimes).append(second);
}

class TableWriter final : public RecordWriter {
 public:
  // Columns must be added in the order in which Line fills its cells, since Row matches the two by
  // position alone.
  explicit TableWriter(const WriterSettings& settings) : print_(settings.print.has_value()) {
    // Room from the start for an ordinary picture's values ("4032 x 3024", "12.192768",
    // "34 x 25", "508 ok"), so that the columns seldom move.
    AddColumn(std::string(texts::kPixelsHeading), 11);
    AddColumn(std::string(texts::kMegapixelsHeading), 9);
    AddColumn(std::string(texts::kWholeHeadingStart).append(settings.dpi), 7);
    const std::string doubled = std::string(texts::kDoubledHeadingStart)
                                    .append(settings.doubled_dpi)
                                    .append(texts::kDoubledHeadingEnd);
    const std::string print =
        print_ ? std::string(texts::kPrintHeadingStart).append(settings.print->label) : "";
    // The precise size (two numbers of up to 15 digits), then the format ("JPEG, turned"), only
    // where the name keeps kNameColumns beside them.
    std::size_t taken = Taken() + ColumnWidth(doubled, 7) + (print_ ? ColumnWidth(print, 6) : 0);
    // With headings no wider than the least widths and no print, the columns take 13 + 11 + 9 + 9
    // = 42, and the precise size makes it 79. With 30 for the name that is 109: too much for 80
    // columns, but not for 120.
    precise_ = taken + ColumnWidth(texts::kPreciseHeading, 35) + kNameColumns <= settings.columns;
    if (precise_) {
      taken += ColumnWidth(texts::kPreciseHeading, 35);
      AddColumn(std::string(texts::kPreciseHeading), 35);
    }
    // The format would bring those 79 to 93, and 123 with the name, so it needs a wider terminal
    // than 120.
    format_ = precise_ &&
              taken + ColumnWidth(texts::kFormatHeading, 12) + kNameColumns <= settings.columns;
    // These two were counted in `taken` already but are added only now, because the precise size
    // stands before them.
    AddColumn(doubled, 7);
    if (print_) AddColumn(print, 6);
    if (format_) AddColumn(std::string(texts::kFormatHeading), 12);
    // The name gets a heading but no width, which leaves `headings_` one longer than `widths_` and
    // the last column unpadded.
    headings_.emplace_back(texts::kNameHeading);
  }

  // Passing the headings through Row also widens the columns to fit them. Without this call first,
  // the lines would start from the least widths.
  std::string Headings() override { return Row(headings_); }

  std::string Line(const Record& record) override {
    std::vector<std::string> cells = {
        Pair(std::to_string(record.size.width), std::to_string(record.size.height)),
        record.megapixels, Pair(record.whole.width, record.whole.height)};
    if (precise_) cells.push_back(Pair(record.precise.width, record.precise.height));
    cells.push_back(Pair(record.doubled.size.width, record.doubled.size.height));
    if (print_) {
      cells.push_back(record.print->dpi + std::string(record.print->reached
                                                          ? texts::kPrintReached
                                                          : texts::kPrintNotReached));
    }
    if (format_) {
      std::string format(record.size.format);
      // An unknown turn is shown like none.
      if (record.size.turned.value_or(false)) format.append(texts::kTurned);
      cells.push_back(std::move(format));
    }
    cells.push_back(ShownOnTerminal(record.name));
    return Row(cells);
  }

 private:
  // Needs one cell more than there are widths. A longer cell widens its column for later rows,
  // while rows already returned keep their layout. Lengths are counted in bytes: "0.5" in a column
  // of 9 gets 6 blanks to fill it and 2 to part it from the next.
  std::string Row(const std::vector<std::string>& cells) {
    std::string row;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
      // Widening comes first, so that the unsigned subtraction below cannot wrap round.
      widths_[i] = std::max(widths_[i], cells[i].size());
      row.append(cells[i]).append(widths_[i] - cells[i].size() + 2, ' ');
    }
    return row.append(cells.back()).append("\n");
  }

  // Two blanks after each column but the name's.
  static std::size_t ColumnWidth(std::string_view heading, std::size_t least) {
    return std::max(heading.size(), least) + 2;
  }
  void AddColumn(std::string heading, std::size_t least) {
    // The least width is stored without regard to the heading, which ColumnWidth and Row take into
    // account later.
    widths_.push_back(least);
    headings_.push_back(std::move(heading));
  }
  std::size_t Taken() const {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) taken += ColumnWidth(headings_[i], widths_[i]);
    return taken;
  }

  bool print_;
  bool precise_ = false;
  bool format_ = false;
  std::vector<std::size_t> widths_;  // of every column but the last, the name's
  std::vector<std::string> headings_;
};

}  // namespace

std::string TsvField(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    // Where char is signed, a byte such as E9 is negative and would pass for a control character
    // below; as unsigned it is kept, and so are UTF-8 sequences.
    const auto byte = static_cast<unsigned char>(ch);
    // True means that the escape has been written. Backslash is among these, so that a real tab
    // and a name holding a backslash and a t stay distinct.
    if (AppendShortEscape(out, byte)) continue;
    if (byte < 0x20 || byte == 0x7F) {
      AppendByteEscape(out, byte);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// The writers copy what they need from `settings`, so a temporary will do, as Main passes.
std::unique_ptr<RecordWriter> MakeRecordWriter(const WriterSettings& settings) {
  switch (settings.form) {
    case Form::kTsv:
      return std::make_unique<TsvWriter>(settings);
    case Form::kJson:
      return std::make_unique<JsonWriter>(settings);
    case Form::kTable:
      break;
  }
  return std::make_unique<TableWriter>(settings);
}

}  // namespace sizes

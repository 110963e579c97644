#include "app/sizes/record.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/language.h"
#include "app/sizes/texts.h"

namespace sizes {

namespace {

// The window's fields and results, as the calculator reads and fills them in.
class RecordTexts final : public calc::PrintSizeTexts {
 public:
  RecordTexts(std::string_view resolution, Record& record)
      : resolution_(resolution), record_(record) {}

  std::string ResolutionText() const override { return std::string(resolution_); }
  std::string WidthText() const override { return record_.width; }
  std::string HeightText() const override { return record_.height; }
  void ShowWholeSize(std::string_view width, std::string_view height) override {
    record_.width_cm = width;
    record_.height_cm = height;
  }
  void ShowPreciseSize(std::string_view width, std::string_view height) override {
    record_.precise_width_cm = width;
    record_.precise_height_cm = height;
  }
  void ShowDoubledResolutionSize(std::string_view dpi, std::string_view width,
                                 std::string_view height) override {
    record_.doubled_dpi = dpi;
    record_.doubled_width_cm = width;
    record_.doubled_height_cm = height;
  }
  void ShowMegapixels(std::string_view megapixels) override { record_.megapixels = megapixels; }

 private:
  std::string_view resolution_;
  Record& record_;
};

using terminal::AppendByteEscape;
using terminal::AppendShortEscape;
using terminal::ForEachCharacter;
using terminal::NeedsEscape;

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
          char escape[8];
          g_snprintf(escape, sizeof escape, "\\u%04X", c);
          out.append(escape);
        } else {
          out.append(bytes);
        }
      });
  out.push_back('"');
}

void AppendJsonField(std::string& out, std::string_view name, std::string_view value) {
  if (out.size() > 1) out.push_back(',');
  AppendJsonString(out, name);
  out.push_back(':');
  AppendJsonString(out, value);
}

std::string Pair(std::string_view first, std::string_view second) {
  return std::string(first).append(texts::kTimes).append(second);
}

}  // namespace

Record RecordOf(std::string name, std::string_view resolution, picture::Size size) {
  Record record{.name = std::move(name),
                .width = std::to_string(size.width),
                .height = std::to_string(size.height)};
  RecordTexts record_texts(resolution, record);
  calc::PrintSizeCalculator calculator;
  calculator.Calculate(record_texts);
  return record;
}

std::array<std::string, 10> FieldTexts(const Record& record) {
  std::array<std::string, 10> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = record.*kFieldsAfterName[i];
  return texts;
}

std::string TsvField(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (AppendShortEscape(out, byte)) continue;
    if (byte < 0x20 || byte == 0x7F) {
      AppendByteEscape(out, byte);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string TsvHeadings() {
  std::string line;
  for (const std::string_view field : texts::kFieldNames) {
    if (!line.empty()) line.push_back('\t');
    line.append(field);
  }
  return line.append("\n");
}

std::string TsvLine(const Record& record, bool terminal) {
  std::string line = terminal ? ShownOnTerminal(record.name) : TsvField(record.name);
  for (const auto field : kFieldsAfterName) line.append("\t").append(record.*field);
  return line.append("\n");
}

std::string JsonLine(const Record& record) {
  std::string line = "{";
  AppendJsonField(line, texts::kFieldNames[0], record.name);
  if (!g_utf8_validate(record.name.data(), static_cast<gssize>(record.name.size()), nullptr)) {
    const std::unique_ptr<gchar, decltype(&g_free)> bytes(
        g_base64_encode(reinterpret_cast<const guchar*>(record.name.data()), record.name.size()),
        &g_free);
    AppendJsonField(line, texts::kNameBytesField, bytes.get());
  }
  for (std::size_t i = 0; i < kFieldsAfterName.size(); ++i) {
    AppendJsonField(line, texts::kFieldNames[i + 1], record.*kFieldsAfterName[i]);
  }
  return line.append("}\n");
}

Table::Table(std::string_view doubled_dpi, unsigned columns)
    : precise_(columns >= kPreciseColumns), doubled_heading_(texts::DoubledHeading(doubled_dpi)) {
  // Room from the start for an ordinary picture's values ("4032 x 3024", "12.192768",
  // "34 x 25"; the precise size's widest), so that the columns seldom move.
  widths_ = {11, 9, 7};
  if (precise_) widths_.push_back(35);
  widths_.push_back(0);
}

std::string Table::Headings() {
  using language::Translated;
  std::vector<std::string> cells = {Translated(texts::kPixelsHeading),
                                    Translated(texts::kMegapixelsHeading),
                                    Translated(texts::kWholeHeading)};
  if (precise_) cells.emplace_back(Translated(texts::kPreciseHeading));
  cells.push_back(doubled_heading_);
  cells.emplace_back(Translated(texts::kNameHeading));
  return Row(std::move(cells));
}

std::string Table::Line(const Record& record) {
  std::vector<std::string> cells = {Pair(record.width, record.height), record.megapixels,
                                    Pair(record.width_cm, record.height_cm)};
  if (precise_) cells.push_back(Pair(record.precise_width_cm, record.precise_height_cm));
  cells.push_back(Pair(record.doubled_width_cm, record.doubled_height_cm));
  cells.push_back(ShownOnTerminal(record.name));
  return Row(std::move(cells));
}

std::string Table::Row(std::vector<std::string> cells) {
  std::string row;
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    const std::size_t columns = terminal::Columns(cells[i]);
    widths_[i] = std::max(widths_[i], columns);
    row.append(cells[i]).append(widths_[i] - columns + 2, ' ');
  }
  return row.append(cells.back()).append("\n");
}

}  // namespace sizes

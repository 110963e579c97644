#include "app/sizes/record.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/sizes/texts.h"

namespace sizes {

namespace {

// The window's fields and results, as the calculator reads and fills them in.
class RecordTexts final : public calc::PrintSizeTexts {
 public:
  RecordTexts(std::string_view resolution, Record& record)
      : resolution_(resolution), record_(record) {}

  std::string ResolutionText() const override { return std::string(resolution_); }
  std::string WidthText() const override { return record_.fields[0]; }
  std::string HeightText() const override { return record_.fields[1]; }
  void ShowWholeSize(std::string_view width, std::string_view height) override {
    Set(3, width, height);
  }
  void ShowPreciseSize(std::string_view width, std::string_view height) override {
    Set(5, width, height);
  }
  void ShowDoubledResolutionSize(std::string_view dpi, std::string_view width,
                                 std::string_view height) override {
    record_.fields[7] = dpi;
    Set(8, width, height);
  }
  void ShowMegapixels(std::string_view megapixels) override { record_.fields[2] = megapixels; }

 private:
  void Set(std::size_t at, std::string_view width, std::string_view height) {
    record_.fields[at] = width;
    record_.fields[at + 1] = height;
  }

  std::string_view resolution_;
  Record& record_;
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& out, unsigned char byte) {
  out.append("\\x").push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0xF]);
}

// Characters that reorder the text around them when shown: the bidirectional marks,
// embeddings, overrides and isolates.
bool Reorders(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// What is escaped on a terminal and in JSON: C0, DEL, C1, and the reordering marks.
bool NeedsEscape(gunichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || Reorders(c); }

// Walks `text` by UTF-8 characters; `byte` gets each byte that does not begin a valid one,
// `character` each valid character with its bytes.
template <class Byte, class Character>
void ForEachCharacter(std::string_view text, Byte byte, Character character) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      character(static_cast<gunichar>(lead), text.substr(at, 1));
      ++at;
      continue;
    }
    const gunichar c =
        g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    // A zero byte inside a sequence is not UTF-8 either (g_utf8_get_char_validated stops at it).
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) {
      byte(lead);
      ++at;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(g_unichar_to_utf8(c, nullptr));
    character(c, text.substr(at, length));
    at += length;
  }
}

void AppendUnicodeEscape(std::string& out, gunichar c) {
  char hex[16];
  const int length = g_snprintf(hex, sizeof hex, "%X", c);
  out.append("\\u{").append(hex, static_cast<std::size_t>(length)).push_back('}');
}

// \t, \n, \r and \\ as such; true when `byte` was one of them.
bool AppendShortEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\t':
      out.append("\\t");
      return true;
    case '\n':
      out.append("\\n");
      return true;
    case '\r':
      out.append("\\r");
      return true;
    case '\\':
      out.append("\\\\");
      return true;
    default:
      return false;
  }
}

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
  Record record{.name = std::move(name)};
  record.fields[0] = std::to_string(size.width);
  record.fields[1] = std::to_string(size.height);
  RecordTexts record_texts(resolution, record);
  calc::PrintSizeCalculator calculator;
  calculator.Calculate(record_texts);
  return record;
}

std::string ShownOnTerminal(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  ForEachCharacter(
      name, [&out](unsigned char byte) { AppendByteEscape(out, byte); },
      [&out](gunichar c, std::string_view bytes) {
        if (c < 0x80 && AppendShortEscape(out, static_cast<unsigned char>(c))) return;
        if (c < 0x20 || c == 0x7F) {
          AppendByteEscape(out, static_cast<unsigned char>(c));
        } else if (NeedsEscape(c)) {
          AppendUnicodeEscape(out, c);
        } else {
          out.append(bytes);
        }
      });
  return out;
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
  for (const std::string& field : record.fields) line.append("\t").append(field);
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
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    AppendJsonField(line, texts::kFieldNames[i + 1], record.fields[i]);
  }
  return line.append("}\n");
}

Table::Table(std::string_view doubled_dpi)
    : widths_{11, 10, 9, 35, 9},
      doubled_heading_(std::string(texts::kDoubledHeadingStart)
                           .append(doubled_dpi)
                           .append(texts::kDoubledHeadingEnd)) {}

std::string Table::Headings() {
  return Row({std::string(texts::kPixelsHeading), std::string(texts::kMegapixelsHeading),
              std::string(texts::kWholeHeading), std::string(texts::kPreciseHeading),
              doubled_heading_, std::string(texts::kNameHeading)});
}

std::string Table::Line(const Record& record) {
  const auto& f = record.fields;
  return Row({Pair(f[0], f[1]), f[2], Pair(f[3], f[4]), Pair(f[5], f[6]), Pair(f[8], f[9]),
              ShownOnTerminal(record.name)});
}

std::string Table::Row(const std::array<std::string, 6>& cells) {
  std::string row;
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    widths_[i] = std::max(widths_[i], cells[i].size());
    row.append(cells[i]).append(widths_[i] - cells[i].size() + 2, ' ');
  }
  return row.append(cells.back()).append("\n");
}

}  // namespace sizes

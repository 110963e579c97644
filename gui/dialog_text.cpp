#include "gui/dialog_text.h"

#include <fribidi.h>
#include <glib.h>

namespace gui {

namespace {

constexpr std::string_view kLeftToRightMark = "\u200E";
constexpr std::string_view kFirstStrongIsolate = "\u2068";
constexpr std::string_view kPopDirectionalIsolate = "\u2069";
constexpr gunichar kLeftToRightMarkCharacter = 0x200E;

bool CanReorderItsSurroundings(gunichar character) {
  const FriBidiCharType type = fribidi_get_bidi_type(character);
  return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) ||
         character == kLeftToRightMarkCharacter;
}

// text is valid UTF-8 here, as in all the functions below.
bool NeedsIsolation(std::string_view text) {
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (CanReorderItsSurroundings(g_utf8_get_char(p))) return true;
  }
  return false;
}

// The length of the paragraph separator at the start of text (CR LF counts as one), or 0.
std::size_t ParagraphSeparatorAt(std::string_view text) {
  if (text.starts_with("\r\n")) return 2;
  const gunichar character = g_utf8_get_char(text.data());
  const bool separator = character == '\n' || character == '\r' || character == 0x1C ||
                         character == 0x1D || character == 0x1E || character == 0x85 ||
                         character == 0x2029;
  return separator ? static_cast<std::size_t>(g_utf8_next_char(text.data()) - text.data()) : 0;
}

// The isolate marks of one line: how many of its pop marks close nothing of its own, and how
// many of its own isolates it leaves open.
struct IsolateBalance {
  int unmatched_pops = 0;
  int left_open = 0;
};

IsolateBalance BalanceOf(std::string_view line) {
  IsolateBalance balance;
  for (const char* p = line.data(); p < line.data() + line.size(); p = g_utf8_next_char(p)) {
    const FriBidiCharType type = fribidi_get_bidi_type(g_utf8_get_char(p));
    if (type == FRIBIDI_TYPE_LRI || type == FRIBIDI_TYPE_RLI || type == FRIBIDI_TYPE_FSI) {
      ++balance.left_open;
    } else if (type == FRIBIDI_TYPE_PDI) {
      if (balance.left_open > 0) {
        --balance.left_open;
      } else {
        ++balance.unmatched_pops;
      }
    }
  }
  return balance;
}

// Isolates do not reach past the end of a paragraph, and the toolkit takes each paragraph's
// direction from its first strong letter: the mark keeps it left to right. The line's unmatched
// pops close the extra isolates opened before it, which leaves one of ours and its own open ones.
void AppendIsolatedLine(std::string& out, std::string_view line) {
  const IsolateBalance balance = BalanceOf(line);
  out += kLeftToRightMark;
  for (int i = 0; i <= balance.unmatched_pops; ++i) out += kFirstStrongIsolate;
  out += line;
  for (int i = 0; i <= balance.left_open; ++i) out += kPopDirectionalIsolate;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

std::string IsolatedForDisplay(std::string_view raw_text) {
  const std::string text = ValidUtf8(raw_text);
  if (!NeedsIsolation(text)) return text;
  const std::string_view rest(text);
  std::string out;
  std::size_t line_start = 0;
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::size_t separator = ParagraphSeparatorAt(rest.substr(at));
    if (separator == 0) {
      at = static_cast<std::size_t>(g_utf8_next_char(rest.data() + at) - rest.data());
      continue;
    }
    AppendIsolatedLine(out, rest.substr(line_start, at - line_start));
    out += rest.substr(at, separator);
    at += separator;
    line_start = at;
  }
  AppendIsolatedLine(out, rest.substr(line_start));
  return out;
}

std::string DialogText(const ErrorReport& report, std::string_view choices) {
  std::string message = report.message;
  const std::size_t quoted_end = report.quoted.offset + report.quoted.length;
  if (report.quoted.length > 0 && quoted_end <= message.size()) {
    message.replace(
        report.quoted.offset, report.quoted.length,
        IsolatedForDisplay(
            std::string_view(report.message).substr(report.quoted.offset, report.quoted.length)));
  }
  if (!message.empty() && message.back() != '.') message += '.';
  return message.append("\r\r").append(choices);
}

}  // namespace gui

// What both modes write to a terminal: names made safe to show, and standard streams that stay
// open.
#pragma once

#include <glib.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace terminal {

// Characters that reorder the text around them when shown: the bidirectional marks,
// embeddings, overrides and isolates.
inline bool Reorders(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// What is escaped on a terminal and in JSON: C0, DEL, C1, and the reordering marks.
inline bool NeedsEscape(gunichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || Reorders(c); }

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

// How many columns a terminal gives a text: a wide character two, a combining one none, a byte
// that is not UTF-8 one.
std::size_t Columns(std::string_view text);

// "\xHH"
void AppendByteEscape(std::string& out, unsigned char byte);
// \t, \n, \r and \\ as such; true when `byte` was one of them.
bool AppendShortEscape(std::string& out, unsigned char byte);

// A name made safe to show on a terminal and kept on one line: control characters (C0, DEL
// and C1), the marks that reorder text around them, backslashes and bytes that are not UTF-8
// are written as escapes (\t, \n, \r, \\, \xHH for a byte, \u{HHHH} for a character).
std::string ShownOnTerminal(std::string_view name);

// A standard stream that was closed when the program started is opened on /dev/null, so that
// no later connection or file takes its number and receives what is meant for the stream.
// `from` and `to` are the first and last of the streams' descriptors to see to.
void KeepStandardStreamsOpen(int from, int to);

}  // namespace terminal

/*
 * Turns names into text that stays on one terminal line, counts the columns a text takes, and
 * fills closed standard descriptors. ShownOnTerminal and Columns both walk their text with
 * ForEachCharacter, so they agree on which bytes are invalid UTF-8.
 */
#include "app/terminal.h"

#include <fcntl.h>
#include <unistd.h>

namespace terminal {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, gunichar c) {
  char hex[16];
  const int length = g_snprintf(hex, sizeof hex, "%X", c);
  out.append("\\u{").append(hex, static_cast<std::size_t>(length)).push_back('}');
}

}  // namespace

std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  ForEachCharacter(
      text, [&columns](unsigned char) { ++columns; },
      [&columns](gunichar c, std::string_view) {
        if (g_unichar_iszerowidth(c)) return;
        columns += g_unichar_iswide(c) ? 2 : 1;
      });
  return columns;
}

void AppendByteEscape(std::string& out, unsigned char byte) {
  out.append("\\x").push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 0xF]);
}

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

std::string ShownOnTerminal(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  ForEachCharacter(
      name, [&out](unsigned char byte) { AppendByteEscape(out, byte); },
      [&out](gunichar c, std::string_view bytes) {
        // Short escapes are tried first: tab, newline and carriage return are below 0x20 too and
        // would come out as \x09, \x0A and \x0D. A backslash is doubled here, which keeps a name
        // holding a literal \n distinct from an escaped newline.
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

void KeepStandardStreamsOpen(int from, int to) {
  for (int fd = from; fd <= to; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      // open returns the lowest free number, which is fd itself when all lower ones are taken;
      // closing it then would undo the work.
      if (null != -1 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

}  // namespace terminal

#include "app/language.h"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>

#include "base/program_file.h"

namespace language {

const char* Translated(std::string_view english) {
  // Marked texts are string literals, which end in a zero byte.
  return dgettext(kDomain, english.data());
}

std::string Formatted(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list counting;
  va_copy(counting, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  }
  va_end(arguments);
  return text;
}

void UseLocaleLanguage() {
  std::setlocale(LC_ALL, "");
  // Installed, the translations are in LOCALEDIR, at QUILLFEN_LOCALE_FOLDER from the folder the
  // program is installed in; the build tree keeps the same layout.
  char program[PATH_MAX];
  if (base::FindProgramFile(program)) {
    const std::string_view path = program;
    const std::string folder =
        std::string(path.substr(0, path.rfind('/') + 1)).append(QUILLFEN_LOCALE_FOLDER);
    bindtextdomain(kDomain, folder.c_str());
  }
  // GLib's option parser takes its texts in UTF-8.
  bind_textdomain_codeset(kDomain, "UTF-8");
  // The domain is the program's default one before GLib translates anything: GLib then keeps
  // its own texts English where the program has no translation for the locale.
  textdomain(kDomain);
}

}  // namespace language

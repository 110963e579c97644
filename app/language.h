// The terminal mode's language: its texts are written in English and shown in the language of
// the locale where a translation is installed (gettext, the domain "quillfen"; po/ holds the
// translations). The window's own texts are Russian and are not translated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace language {

// The translations' domain: their files are quillfen.mo.
inline constexpr char kDomain[] = "quillfen";

// Marks an English text for translation where it is written down: po/update.sh finds the texts
// by this name. The text itself is unchanged; Translated() gives it in the run's language.
template <std::size_t N>
consteval std::string_view Translatable(const char (&english)[N]) {
  return {english, N - 1};
}

// An English text marked Translatable, in the run's language.
const char* Translated(std::string_view english);

// A translated format with its arguments filled in; the arguments are never read as a format.
[[gnu::format(printf, 1, 2)]] std::string Formatted(const char* format, ...);

// Sets the run's language from the locale (LC_ALL, LC_MESSAGES, LANG, and LANGUAGE as GNU
// programs take it), with the translations installed beside the program, or in the build tree
// beside the program built there. The texts of GLib (its option parser's) follow the same
// language: where there is no translation of ours, they are English too. Numbers are written
// the same in every locale, as the calculator writes them without the locale's help.
void UseLocaleLanguage();

}  // namespace language

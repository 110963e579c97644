#include "picture/location.h"

#include <glib.h>

#include <memory>

namespace picture {

namespace {

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GlibText = std::unique_ptr<char, GFree>;

bool IsThisHost(const char* host) {
  return host == nullptr || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0 ||
         g_ascii_strcasecmp(host, g_get_host_name()) == 0;
}

Location LocalFile(const char* path) {
  return {.path = path, .shown_name = GlibText(g_filename_display_name(path)).get()};
}

}  // namespace

Location LocationOfUri(std::string_view uri) {
  const std::string text(uri);
  char* host = nullptr;
  const GlibText path(g_filename_from_uri(text.c_str(), &host, nullptr));
  const GlibText owned_host(host);
  if (path == nullptr || !IsThisHost(host)) return {.shown_name = text};
  return LocalFile(path.get());
}

Location LocationOfArgument(std::string_view argument) {
  const std::string text(argument);
  if (GlibText(g_uri_parse_scheme(text.c_str())) != nullptr) return LocationOfUri(text);
  return LocalFile(GlibText(g_canonicalize_filename(text.c_str(), nullptr)).get());
}

}  // namespace picture

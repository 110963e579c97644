#include "picture/location.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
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

Location LocalFile(const std::string& path) {
  return {.path = path, .shown_name = GlibText(g_filename_display_name(path.c_str())).get()};
}

Location Malformed(const std::string& uri) { return {.shown_name = uri, .malformed = true}; }

// Whether the file system surely has nothing of this name. A name it cannot look up for another
// reason (a folder on the way that may not be searched, a loop of links) may still be a file,
// and reading it then tells why it cannot be read.
bool NamesNothing(const std::string& name) {
  struct stat status;
  if (lstat(name.c_str(), &status) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
}

// The name as the file system resolves it, from the current folder when it is relative. The
// text is kept as it is: tidying "lnk/../" away would be wrong when lnk is a link to a folder.
std::string AbsolutePath(const std::string& name) {
  if (g_path_is_absolute(name.c_str())) return name;
  std::string path = GlibText(g_get_current_dir()).get();
  if (path.empty() || path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

Location LocationOfUri(std::string_view uri) {
  const std::string text(uri);
  const GlibText scheme(g_uri_parse_scheme(text.c_str()));
  if (scheme == nullptr) return Malformed(text);
  if (g_ascii_strcasecmp(scheme.get(), "file") != 0) return {.shown_name = text};
  // A file's name has no query or fragment: "?" and "#" in it are written %3F and %23.
  if (text.find_first_of("?#") != std::string::npos) return Malformed(text);
  char* host = nullptr;
  const GlibText path(g_filename_from_uri(text.c_str(), &host, nullptr));
  const GlibText owned_host(host);
  if (path == nullptr) return Malformed(text);
  if (!IsThisHost(host)) return {.shown_name = text};
  return LocalFile(path.get());
}

Location LocationOfArgument(std::string_view argument) {
  const std::string text(argument);
  if (NamesNothing(text) && GlibText(g_uri_parse_scheme(text.c_str())) != nullptr) {
    return LocationOfUri(text);
  }
  return LocalFile(AbsolutePath(text));
}

}  // namespace picture

// quillfen: the one command for both modes. It runs the mode's own program in its place (the
// same process, the same arguments, argv[0] included): quillfen-sizes for --sizes, else
// quillfen-window. They are installed in the folder QUILLFEN_PROGRAM_FOLDER from this program's
// own. Only the C library is used, so that nothing more is loaded before the mode's program.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app/sizes/requested.h"

namespace {

// This program's own file: from /proc, or where there is none (a chroot, a small container) as
// the shell found it, argv[0] when it names a path, else the first folder of PATH that holds it.
bool FindOwnFile(const char* argv0, char (&path)[PATH_MAX]) {
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && length < static_cast<ssize_t>(sizeof path)) {
    path[length] = '\0';
    return true;
  }
  if (argv0 == nullptr || *argv0 == '\0') return false;
  if (strchr(argv0, '/') != nullptr) {
    return snprintf(path, sizeof path, "%s", argv0) < static_cast<int>(sizeof path);
  }
  const char* folders = getenv("PATH");
  for (const char* folder = folders; folder != nullptr && *folder != '\0';) {
    const char* end = strchrnul(folder, ':');
    const int written =
        snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(end - folder), folder, argv0);
    if (written > 0 && written < static_cast<int>(sizeof path) && access(path, X_OK) == 0) {
      return true;
    }
    folder = *end == ':' ? end + 1 : nullptr;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sizes = sizes::Requested(argc, argv);
  const char* const name = sizes ? "quillfen-sizes" : "quillfen-window";
  char path[PATH_MAX];
  char* folder_end = FindOwnFile(argv[0], path) ? strrchr(path, '/') : nullptr;
  int error = ENOENT;
  if (folder_end != nullptr) {
    const size_t folder_length = static_cast<size_t>(folder_end - path) + 1;
    const int written = snprintf(path + folder_length, sizeof path - folder_length, "%s/%s",
                                 QUILLFEN_PROGRAM_FOLDER, name);
    if (written > 0 && static_cast<size_t>(written) < sizeof path - folder_length) {
      execv(path, argv);
    }
    error = errno;
  }
  fprintf(stderr, "quillfen: %s: %s\n", name, strerror(error));
  // As the mode's own program would end when it cannot start.
  return sizes ? 2 : 1;
}

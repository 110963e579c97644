// quillfen: the one command for both modes. It runs the mode's own program in its place (the
// same process, the same arguments, argv[0] included): quillfen-sizes for --sizes, else
// quillfen-window. They are installed in the folder QUILLFEN_PROGRAM_FOLDER from this program's
// own. Only the C library is used, so that nothing more is loaded before the mode's program.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "app/exit_status.h"
#include "app/sizes/requested.h"
#include "base/program_file.h"

int main(int argc, char** argv) {
  const bool sizes = sizes::Requested(argc, argv);
  const char* const name = sizes ? "quillfen-sizes" : "quillfen-window";
  char path[PATH_MAX];
  char* folder_end = base::FindProgramFile(path) ? strrchr(path, '/') : nullptr;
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
  return StatusCode(sizes ? ExitStatus::kRefused : ExitStatus::kFailure);
}

/*
 * Finds the path of the running executable, asking /proc first and the auxiliary vector second.
 */
#include "base/program_file.h"

#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace base {

bool FindProgramFile(char (&path)[PATH_MAX]) {
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink adds no terminator and truncates silently, so a completely filled buffer counts as
  // failure.
  if (length > 0 && length < static_cast<ssize_t>(sizeof path)) {
    path[length] = '\0';
    return true;
  }
  const auto* started_by = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return started_by != nullptr && realpath(started_by, path) != nullptr;
}

}  // namespace base

// The running program's own file, for finding what is installed beside it. Only the C library
// is used: the one command (app/launcher.cpp), which loads nothing else, finds itself with it.
#pragma once

#include <limits.h>

namespace base {

// The program's own file as an absolute path, into `path`: from /proc, or where there is none
// (a chroot, a small container) from the path that it was started by, which the kernel keeps
// for the program (the shell gives the path it found through PATH). False when neither answers.
bool FindProgramFile(char (&path)[PATH_MAX]);

}  // namespace base

// Whether a command line asks for the terminal mode, told apart before anything else starts.
#pragma once

#include <string.h>

namespace sizes {

// --sizes before any "--". Only the C library is used: the one command (app/launcher.cpp) tells
// the modes apart with it before it runs either mode's program.
inline bool Requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) return false;
    if (strcmp(argv[i], "--sizes") == 0) return true;
  }
  return false;
}

}  // namespace sizes

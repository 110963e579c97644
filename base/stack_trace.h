// Return addresses of the frames that were live at some point, innermost first.
#pragma once

#include <array>

namespace base {

struct StackTrace {
  static constexpr int kMaxFrames = 48;
  std::array<void*, kMaxFrames> frames{};
  int count = 0;
};

// The stack of the caller, its own frame first.
StackTrace CurrentStack();

}  // namespace base

/*
 * Records the caller's return addresses with backtrace.
 */
#include "base/stack_trace.h"

#include <execinfo.h>

namespace base {

// Kept out of line so that entry 0 is this function's own frame, which the loop skips.
[[gnu::noinline]] StackTrace CurrentStack() {
  std::array<void*, StackTrace::kMaxFrames + 1> raw;
  const int captured = backtrace(raw.data(), static_cast<int>(raw.size()));
  StackTrace stack;
  for (int i = 1; i < captured && stack.count < StackTrace::kMaxFrames; ++i) {
    stack.frames[stack.count++] = raw[i];
  }
  return stack;
}

}  // namespace base

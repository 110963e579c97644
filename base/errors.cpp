#include "base/errors.h"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <utility>

namespace base {

// Every derived constructor calls this one directly, so the frame that returns to this
// function's caller belongs to that constructor, and the frame after it to the raising code.
// Frames before it (this constructor, and whatever a sanitizer's backtrace adds) are dropped.
[[gnu::noinline]] Error::Error(std::string message, QuotedText quoted)
    : message_(std::move(message)), quoted_(quoted) {
  std::array<void*, StackTrace::kMaxFrames + 4> raw;
  const int captured = backtrace(raw.data(), static_cast<int>(raw.size()));
  const void* const constructor = __builtin_return_address(0);
  int first = 0;
  while (first < captured && raw[first] != constructor) ++first;
  first = first < captured ? first + 1 : 0;
  for (int i = first; i < captured && stack_.count < StackTrace::kMaxFrames; ++i) {
    stack_.frames[stack_.count++] = raw[i];
  }
}

std::string_view Error::quoted() const noexcept {
  return std::string_view(message_).substr(std::min(quoted_.offset, message_.size()),
                                           quoted_.length);
}

}  // namespace base

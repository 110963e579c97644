#include "calc/errors.h"

#include <execinfo.h>

#include <utility>

namespace calc {

namespace {

std::string InvalidFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 20);
  message.append("\"").append(text).append("\" is an invalid float");
  return message;
}

}  // namespace

// Every derived constructor calls this one directly, so the frame that returns to this
// function's caller belongs to that constructor, and the frame after it to the raising code.
// Frames before it (this constructor, and whatever a sanitizer's backtrace adds) are dropped.
[[gnu::noinline]] Error::Error(std::string message) : message_(std::move(message)) {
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

[[gnu::noinline]] ConversionError::ConversionError(std::string_view text)
    : Error(InvalidFloatMessage(text)) {}

[[gnu::noinline]] FloatOverflowError::FloatOverflowError() : Error("Floating point overflow") {}

}  // namespace calc

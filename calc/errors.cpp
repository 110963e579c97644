#include "calc/errors.h"

#include <execinfo.h>

#include <utility>

namespace calc {

namespace {

// The frames of Error's own constructor and of the derived constructor that called it.
constexpr int kConstructorFrames = 2;

std::string InvalidFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 20);
  message.append("\"").append(text).append("\" is an invalid float");
  return message;
}

}  // namespace

[[gnu::noinline]] Error::Error(std::string message) : message_(std::move(message)) {
  std::array<void*, StackTrace::kMaxFrames + kConstructorFrames> raw;
  const int captured = backtrace(raw.data(), static_cast<int>(raw.size()));
  for (int i = kConstructorFrames; i < captured; ++i) stack_.frames[stack_.count++] = raw[i];
}

[[gnu::noinline]] ConversionError::ConversionError(std::string_view text)
    : Error(InvalidFloatMessage(text)) {}

[[gnu::noinline]] FloatOverflowError::FloatOverflowError() : Error("Floating point overflow") {}

}  // namespace calc

/*
 * Builds the messages of the number errors; for a conversion error it also passes the base class
 * the place of the quoted text.
 */
#include "calc/errors.h"

#include <string>

namespace calc {

namespace {

constexpr std::string_view kOpeningQuote = "\"";
constexpr std::string_view kInvalidFloat = "\" is an invalid float";

std::string InvalidFloatMessage(std::string_view text) {
  std::string message;
  message.reserve(kOpeningQuote.size() + text.size() + kInvalidFloat.size());
  message.append(kOpeningQuote).append(text).append(kInvalidFloat);
  return message;
}

}  // namespace

// Offset and length of the text within the message: for 1x they are 1 and 2.
[[gnu::noinline]] ConversionError::ConversionError(std::string_view text)
    : Error(InvalidFloatMessage(text), {kOpeningQuote.size(), text.size()}) {}

[[gnu::noinline]] FloatOverflowError::FloatOverflowError() : Error("Floating point overflow") {}

}  // namespace calc

// The errors of reading and computing numbers.
#pragma once

#include <string_view>

#include "base/errors.h"

namespace calc {

// A field's text that is not a number. The message quotes the text exactly as it was given.
class ConversionError : public base::Error {
 public:
  explicit ConversionError(std::string_view text);
};

// A result beyond the range of the format it is computed or stored in.
class FloatOverflowError : public base::Error {
 public:
  FloatOverflowError();
};

}  // namespace calc

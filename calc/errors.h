// Errors raised by the calculator. Each one remembers the call stack of the place that raised it,
// so that the application's error report can show where it came from.
#pragma once

#include <array>
#include <exception>
#include <string>
#include <string_view>

namespace calc {

// Return addresses of the frames that were live when an error was raised, innermost first.
struct StackTrace {
  static constexpr int kMaxFrames = 48;
  std::array<void*, kMaxFrames> frames{};
  int count = 0;
};

// Base of every error the program raises: a message and the stack of the raising code.
class Error : public std::exception {
 public:
  const char* what() const noexcept override { return message_.c_str(); }
  const StackTrace& stack() const noexcept { return stack_; }

 protected:
  // Must be called directly from the constructor of a class derived from Error, so that
  // the first frame of the stack is the code that raised the error.
  explicit Error(std::string message);

 private:
  std::string message_;
  StackTrace stack_;
};

// A field's text that is not a number. The message quotes the text exactly as it was given.
class ConversionError : public Error {
 public:
  explicit ConversionError(std::string_view text);
};

// A result beyond the range of the format it is computed or stored in.
class FloatOverflowError : public Error {
 public:
  FloatOverflowError();
};

}  // namespace calc

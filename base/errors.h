// The base of every error the program raises: a message and the stack of the code that raised
// it, so that the error report can show where it came from.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "base/stack_trace.h"

namespace base {

// Where a message quotes text that came from the user, as bytes of the message.
struct QuotedText {
  std::size_t offset = 0;
  std::size_t length = 0;
};

class Error : public std::exception {
 public:
  const char* what() const noexcept override { return message_.c_str(); }
  const StackTrace& stack() const noexcept { return stack_; }
  // The part of the message that the user typed; empty when it quotes nothing.
  std::string_view quoted() const noexcept;

 protected:
  // Must be called directly from the constructor of a class derived from Error, so that
  // the first frame of the stack is the code that raised the error.
  explicit Error(std::string message, QuotedText quoted = {});

 private:
  std::string message_;
  QuotedText quoted_;
  StackTrace stack_;
};

}  // namespace base

// The diagnostic lines that the error report writes to standard output.
#pragma once

#include <exception>
#include <string>

#include "base/errors.h"
#include "base/stack_trace.h"

namespace gui {

struct ErrorReport {
  std::string message;
  base::StackTrace stack;   // where the error was raised, or else where it is reported
  base::QuotedText quoted;  // the part of the message that the user typed
};

ErrorReport DescribeError(std::exception_ptr error);

// "TApplication.HandleException " and the message, "  Stack trace:", then one line per frame.
void WriteDiagnosticLines(const ErrorReport& report);

// The line for an error raised while another one is being reported, with the current stack.
void WriteNestedReportLine();

// One frame: its address, and the function and module that hold it where they can be found.
std::string FrameLine(void* address);

}  // namespace gui

// The diagnostic lines that the error report writes to standard output.
#pragma once

#include <exception>
#include <string>

#include "calc/errors.h"

namespace gui {

struct ErrorReport {
  std::string message;
  calc::StackTrace stack;  // where the error was raised, or else where it is reported
};

ErrorReport DescribeError(std::exception_ptr error);

// "TApplication.HandleException " and the message, "  Stack trace:", then one line per frame.
void WriteDiagnosticLines(const ErrorReport& report);

// The line for an error raised while another one is being reported, with the current stack.
void WriteNestedReportLine();

// One frame: its address, and the function and module that hold it where they can be found.
std::string FrameLine(void* address);

}  // namespace gui

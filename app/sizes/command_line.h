// The terminal mode's command line: --sizes, its options and the pictures and folders named.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/sizes/record.h"

namespace sizes {

struct Request {
  std::string resolution;  // the resolution's text, as the window's field would hold it
  double dpi = 0;          // as read: finite and above zero, and twice it too
  bool recursive = false;
  bool follow = false;                    // symbolic links met in folders
  bool one_file_system = false;           // the walk stays on the named folders' file systems
  std::optional<Form> form;               // when asked for; else by where standard output goes
  std::optional<std::string> files_from;  // a list of names, "-" for standard input
  bool null = false;                      // the list's names end in a zero byte
  std::optional<PrintSize> print;
  std::vector<std::string> names;  // as given, in order; "--" ends the options
  std::string error;               // why the command line was refused; empty if it was not
};

// Reads the terminal mode's command line (GLib's option parser, nothing of GTK). --help writes
// the help to standard output and ends the program with status 0, as --version does with
// `version`.
Request ParseRequest(int argc, char** argv, std::string_view version);

// The print size of --print-size: "WxH" in centimetres, both above zero, or a paper's name
// (A3, A4, A5, A6, in either case). None when the text is neither.
std::optional<PrintSize> ParsePrintSize(std::string_view text);

}  // namespace sizes

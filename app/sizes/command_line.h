// The terminal mode's command line: --sizes, its options and the pictures and folders named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/sizes/requested.h"

namespace sizes {

enum class Form {
  kTable,  // aligned columns, for a person at a terminal
  kTsv,    // tab-separated values after a line of field names
  kJson,   // one JSON object a line
};

struct Request {
  std::string resolution;  // the text of the resolution field
  bool recursive = false;
  bool follow = false;           // symbolic links met in folders
  bool one_file_system = false;  // the walk stays on the named folders' file systems
  bool tsv = false;
  bool json = false;
  std::vector<std::string> names;  // as given, in order; "--" ends the options
  std::string error;               // why the command line was refused; empty if it was not
};

// Reads the terminal mode's command line (GLib's option parser, nothing of GTK). --help writes
// the help to standard output and ends the program with status 0, as --version does with
// `version`.
Request ParseRequest(int argc, char** argv, std::string_view version);

}  // namespace sizes

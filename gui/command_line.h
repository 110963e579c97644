// The command line in the usual GLib form: GTK's own options, --help (and --help-all,
// --help-gtk) and --version, then the program's arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// An option of another mode of the program, which is told apart before this parsing: the help
// lists it, and given here it is refused.
struct OtherModeOption {
  std::string_view name;      // the long name, without "--"
  char short_name = '\0';     // or none
  std::string_view argument;  // what its value is called in the help; empty when it takes none
  std::string_view help;
};

// An option of this mode that takes a value, which is handed back as given.
struct ValueOption {
  std::string_view name;      // the long name, without "--"
  std::string_view argument;  // what its value is called in the help
  std::string_view help;
};

struct CommandLineDescription {
  std::string_view parameters;    // after "Usage: PROGRAM [OPTION…]", e.g. "[FILE…]"
  std::string_view summary;       // the paragraph after the usage line
  std::string_view version;       // the line that --version writes
  std::string_view version_help;  // what --help says of --version
  std::span<const ValueOption> value_options;
  std::span<const OtherModeOption> other_mode_options;
  // Appended to such an option's name in the refusal, e.g. " works only with --sizes".
  std::string_view other_mode_refusal;
};

struct CommandLine {
  std::vector<std::string> arguments;  // the non-options, in order; "--" ends the options
  // The value of each of the description's value options, in its order; none when not given.
  std::vector<std::optional<std::string>> values;
  std::string error;  // why the command line was refused; empty if it was not
};

// Takes the options out of argc and argv. --help writes the help to standard output and ends
// the program with status 0, as --version does with the version line. GTK's options are taken
// here without opening the display: gtk_init() does that afterwards.
CommandLine ParseCommandLine(int* argc, char*** argv, const CommandLineDescription& description);

}  // namespace gui

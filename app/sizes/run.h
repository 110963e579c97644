// The terminal mode: quillfen --sizes [OPTION…] PICTURE|FOLDER…
#pragma once

#include <string_view>

namespace sizes {

// Prints a record for each picture that the command line names, and returns the exit status
// (app/exit_status.h): kSuccess when every picture gave a size and every folder was walked,
// kFailure when not, kRefused when the command line or the resolution is refused or standard
// output is closed or cannot be written (then the program ends at once). A reading that raises
// is that file's failure. The files are read on a few threads, a bounded way ahead of the output
// (app/sizes/work_queue.h), and the records written whole and in the order of the names
// (app/sizes/output.h). SIGINT, SIGTERM and SIGHUP, unless started ignored, end the run at once
// by that signal; a standard output that nobody reads any longer ends it by SIGPIPE. Nothing of
// GTK is used.
int Main(int argc, char** argv, std::string_view program, std::string_view version);

}  // namespace sizes

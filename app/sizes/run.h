// The terminal mode: quillfen --sizes [--dpi DPI] [-r] [-L] [-x] [--tsv|--json] PICTURE|FOLDER…
#pragma once

#include <string_view>

namespace sizes {

// Prints a record for each picture that the command line names, and returns the exit status:
// 0 when every picture gave a size and every folder was walked, 1 when not, 2 when the command
// line or the resolution is refused or standard output is closed or cannot be written (then
// the program ends at once). A reading that raises is that file's failure. The files are read on a
// few threads, a bounded way ahead of the output, and the records written whole and in the order of
// the names. SIGINT, SIGTERM and SIGHUP, unless started ignored, end the run at once by that signal
// (see WriteWhole in run.cpp for the one record that can then be cut); a standard output that
// nobody reads any longer ends it by SIGPIPE. Nothing of GTK is used.
int Main(int argc, char** argv, std::string_view program, std::string_view version);

}  // namespace sizes

// Where a picture is, as a drop or the command line names it: a local file, or a place that is
// not one.
#pragma once

#include <string>
#include <string_view>

namespace picture {

struct Location {
  std::string path;        // in the file system's encoding; empty when not a local file
  std::string shown_name;  // UTF-8, as people read it: the path, or else the URI
};

// A URI, as text/uri-list lists them: file:// on this host is local, anything else is not.
Location LocationOfUri(std::string_view uri);

// A command-line argument: a URI (see above) or a path, relative to the current folder.
Location LocationOfArgument(std::string_view argument);

}  // namespace picture

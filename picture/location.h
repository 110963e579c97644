// Where a picture is, as a drop or the command line names it: a local file, or a place that is
// not one.
#pragma once

#include <string>
#include <string_view>

namespace picture {

struct Location {
  std::string path;        // in the file system's encoding; empty when not a local file
  std::string shown_name;  // UTF-8, as people read it: the path, or else the URI
  bool malformed = false;  // the address is written wrongly, so that it names no file at all
};

// A URI, as text/uri-list lists them: file:// on this host is local, another host or scheme is
// not. A file URI with a query or a fragment, with an escaped zero byte or slash, or without an
// absolute path (file:name.jpg) is malformed, and so is a text without a scheme.
Location LocationOfUri(std::string_view uri);

// A command-line argument. One that names something in the file system is that file, even when
// it looks like a URI (img:1.png); only otherwise is it read as a URI, if it has a scheme. A
// file name is resolved by the file system as it stands, not tidied as text (lnk/../f.png is
// f.png beside the folder that lnk points to); a relative one is taken from the current folder.
Location LocationOfArgument(std::string_view argument);

}  // namespace picture

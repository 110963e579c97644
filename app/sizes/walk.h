// The pictures that the names of the command line stand for: a file for itself, a folder for the
// files in it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "picture/location.h"

namespace sizes {

// An open folder, which the files found in it are read from (by name, relative to it, so that
// no length of its path limits the reading); closed with its last owner.
class OpenFolder {
 public:
  explicit OpenFolder(int fd) : fd_(fd) { ++open_; }
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }
  // How many are open now, on any thread.
  static std::size_t Open() { return open_; }

 private:
  int fd_;
  static inline std::atomic<std::size_t> open_ = 0;
};

// A file named on the command line or in a list of names.
struct NamedFile {
  std::string name;  // as given
  picture::Location location;
  // From a list of names, as find writes them: a file that is not a picture is passed over.
  bool listed = false;
};

// A file found in a folder: the folder, open, and the file's name in it, read through a symbolic
// link only when links are followed.
struct FolderFile {
  std::string name;  // the folder's name as given and the path in it
  std::shared_ptr<const OpenFolder> folder;
  std::string entry;
  bool follow_link = false;
  // How many folders the walk itself held open when it found the file (those on its way down):
  // the others that are open are held by jobs.
  std::size_t walk_depth = 0;
};

// A folder, or an entry of one, that could not be walked.
struct WalkFailure {
  std::string name;
  std::string_view reason;
};

using Job = std::variant<NamedFile, FolderFile, WalkFailure>;

struct WalkOptions {
  bool recursive = false;        // into the folders' folders too
  bool follow_links = false;     // links met in folders; those named are always followed
  bool one_file_system = false;  // no folder on another file system than the named one's
};

// The next name of a list (--files-from), or none at the end of the list.
using NextName = std::function<std::optional<std::string>()>;

// Calls `found` with a job for each name in order, a folder's files standing in for it, sorted
// by name (bytes in order, so that every run gives the same order). Files whose names begin
// with a dot, and what is neither a file nor a folder, are left out of folders, and so are
// their folders unless `recursive`. A symbolic link named is followed; one met in a folder is
// passed over unless `follow_links`, and then a dangling one is too, and a folder reached again
// (a loop of links) is walked once. The walk goes by descriptors, from each folder to the next,
// so no length of a path limits it; a folder that cannot be read or entered, and an entry that
// cannot be looked at, come as a job with its failure. Nothing but folders is opened here; a
// folder stays open while it is walked and while a job found in it is held. Then the same for
// each name of the list `listed`, if there is one, except that a folder there is passed over:
// a list, as find writes it, names a folder's files itself.
void Walk(const std::vector<std::string>& names, const NextName& listed, const WalkOptions& options,
          const std::function<void(Job)>& found);

}  // namespace sizes

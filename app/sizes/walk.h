// The pictures that the names of the command line stand for: a file for itself, a folder for the
// files in it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picture/location.h"
#include "picture/picture_size.h"

namespace sizes {

struct Job {
  std::string name;  // as given; in a folder, the folder's name as given and the path in it
  picture::Location location;
  bool named = false;  // named on the command line rather than found in a folder
  std::optional<picture::Failure> failure;  // a folder that could not be read
};

// Calls `found` with a job for each name in order, a folder's files standing in for it, sorted by
// name (bytes in order, so that every run gives the same order). Files whose names begin with a
// dot, and what is neither a file nor a folder, are left out of folders, and so are their
// folders unless `recursive`. Symbolic links are followed; a folder reached again through a
// link (a loop among them) is walked once. Nothing but folders is opened here.
void Walk(const std::vector<std::string>& names, bool recursive,
          const std::function<void(Job)>& found);

}  // namespace sizes

#include "app/sizes/walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

namespace sizes {

namespace {

struct Entry {
  std::string name;
  unsigned char type;
  friend bool operator<(const Entry& a, const Entry& b) { return a.name < b.name; }
};

using FolderIdentity = std::pair<dev_t, ino_t>;

class FolderWalk {
 public:
  FolderWalk(bool recursive, const std::function<void(Job)>& found)
      : recursive_(recursive), found_(found) {}

  void Folder(const std::string& path, const std::string& name, const struct stat& status,
              bool named) {
    visited_.insert({status.st_dev, status.st_ino});
    std::vector<Entry> entries;
    if (const std::optional<picture::Failure> failure = Read(path, entries)) {
      found_(Job{.name = name,
                 .location = {.path = path, .shown_name = name},
                 .named = named,
                 .failure = failure});
      return;
    }
    std::sort(entries.begin(), entries.end());
    const std::string folder_name = name.ends_with('/') ? name : name + '/';
    const std::string folder_path = path.ends_with('/') ? path : path + '/';
    for (const Entry& entry : entries) {
      std::string entry_path = folder_path + entry.name;
      std::string entry_name = folder_name + entry.name;
      unsigned char type = entry.type;
      struct stat entry_status {};
      const bool need_status =
          type == DT_LNK || type == DT_UNKNOWN || (type == DT_DIR && recursive_);
      if (need_status) {
        // What a link points to; a dangling link, or one that cannot be followed, is neither.
        if (stat(entry_path.c_str(), &entry_status) != 0) continue;
        type = S_ISDIR(entry_status.st_mode)   ? DT_DIR
               : S_ISREG(entry_status.st_mode) ? DT_REG
                                               : DT_UNKNOWN;
      }
      if (type == DT_REG) {
        found_(Job{.name = std::move(entry_name),
                   .location = {.path = std::move(entry_path), .shown_name = {}}});
      } else if (type == DT_DIR && recursive_ &&
                 !visited_.contains({entry_status.st_dev, entry_status.st_ino})) {
        Folder(entry_path, entry_name, entry_status, false);
      }
    }
  }

 private:
  static std::optional<picture::Failure> Read(const std::string& path,
                                              std::vector<Entry>& entries) {
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return picture::OpenFailure(errno);
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') entries.push_back({entry->d_name, entry->d_type});
    }
    const int error = errno;
    closedir(folder);
    if (error != 0) return picture::Failure::kUnreadable;
    return std::nullopt;
  }

  bool recursive_;
  const std::function<void(Job)>& found_;
  std::set<FolderIdentity> visited_;
};

}  // namespace

void Walk(const std::vector<std::string>& names, bool recursive,
          const std::function<void(Job)>& found) {
  for (const std::string& name : names) {
    picture::Location location = picture::LocationOfArgument(name);
    struct stat status {};
    if (!location.path.empty() && stat(location.path.c_str(), &status) == 0 &&
        S_ISDIR(status.st_mode)) {
      // Each name is walked on its own: a folder named twice is answered twice.
      FolderWalk(recursive, found).Folder(location.path, name, status, true);
    } else {
      found(Job{.name = name, .location = std::move(location), .named = true});
    }
  }
}

}  // namespace sizes

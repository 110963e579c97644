#include "app/sizes/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <utility>

#include "app/sizes/texts.h"

namespace sizes {

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) close(fd_);
  --open_;
}

namespace {

// A folder's entries, sorted by name: the names one after another in one block, each ended by
// a zero byte, so that an entry costs its name and 16 bytes.
class Listing {
 public:
  struct Entry {
    std::size_t at;  // of the name in the block
    unsigned char type;
  };

  void Add(const char* name, unsigned char type) {
    entries_.push_back({.at = names_.size(), .type = type});
    names_.append(name).push_back('\0');
  }
  void Sort() {
    const char* names = names_.data();
    // strcmp compares the bytes as unsigned char: the order of the bytes.
    std::sort(entries_.begin(), entries_.end(), [names](const Entry& a, const Entry& b) {
      return std::strcmp(names + a.at, names + b.at) < 0;
    });
  }
  std::size_t size() const { return entries_.size(); }
  const char* Name(std::size_t i) const { return names_.data() + entries_[i].at; }
  unsigned char Type(std::size_t i) const { return entries_[i].type; }

 private:
  std::string names_;
  std::vector<Entry> entries_;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

// Why a folder could not be opened or read, from the errno.
std::string_view FolderFailure(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return texts::kFolderNotReadable;
    case EMFILE:
    case ENFILE:
      return texts::kTooManyOpen;
    default:
      return texts::kFolderUnreadable;
  }
}

// Whether an entry that was listed has since gone, or is a link to nothing: passed over.
bool Gone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// One named folder's walk, folder after folder, without recursion: a frame for each folder on
// the way down from the named one.
class FolderWalk {
 public:
  FolderWalk(const WalkOptions& options, const std::function<void(Job)>& found)
      : options_(options), found_(found) {}

  void Run(int fd, const std::string& name) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
      Fail(name, FolderFailure(errno));
      close(fd);
      return;
    }
    device_ = status.st_dev;
    visited_.insert({status.st_dev, status.st_ino});
    path_ = name.ends_with('/') ? name : name + '/';
    Enter(fd, name);
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (frame.next == frame.listing.size()) {
        frames_.pop_back();
        continue;
      }
      const std::size_t i = frame.next++;
      path_.resize(frame.prefix);
      Visit(frame.folder, frame.listing.Name(i), frame.listing.Type(i));
    }
  }

 private:
  struct Frame {
    std::shared_ptr<const OpenFolder> folder;
    Listing listing;
    std::size_t next = 0;    // the entry to visit next
    std::size_t prefix = 0;  // the length of the path of its entries' names before the name
  };

  void Fail(const std::string& name, std::string_view reason) {
    found_(WalkFailure{.name = name, .reason = reason});
  }

  // Lists the open folder `fd` (which is then owned here) and pushes its frame, `path_` being
  // the path of its entries before their names.
  void Enter(int fd, const std::string& name) {
    auto folder = std::make_shared<const OpenFolder>(fd);
    Listing listing;
    if (const std::optional<std::string_view> failure = List(fd, listing)) {
      Fail(name, *failure);
      return;
    }
    if (listing.size() == 0) return;
    // A folder that may be read but not entered (no execute permission) lists its names, but
    // nothing in it can be looked at or opened: said once, for the folder.
    struct stat status {};
    if (fstatat(fd, ".", &status, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(name, errno == EACCES ? texts::kFolderNotEntered : FolderFailure(errno));
      return;
    }
    listing.Sort();
    frames_.push_back(
        {.folder = std::move(folder), .listing = std::move(listing), .prefix = path_.size()});
  }

  static std::optional<std::string_view> List(int fd, Listing& listing) {
    // The listing reads through a descriptor of its own, which closedir closes.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return FolderFailure(errno);
    DIR* folder = fdopendir(copy);
    if (folder == nullptr) {
      const int error = errno;
      close(copy);
      return FolderFailure(error);
    }
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
      if (entry->d_name[0] != '.') listing.Add(entry->d_name, entry->d_type);
    }
    const int error = errno;
    closedir(folder);
    if (error != 0) return texts::kFolderUnreadable;
    return std::nullopt;
  }

  void Visit(const std::shared_ptr<const OpenFolder>& folder, const char* entry,
             unsigned char type) {
    const int fd = folder->fd();
    if (type == DT_LNK && !options_.follow_links) return;
    if (type == DT_DIR && !options_.recursive) return;
    if (type == DT_LNK || type == DT_UNKNOWN) {
      struct stat status {};
      if (fstatat(fd, entry, &status, options_.follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        if (Gone(errno)) return;
        Fail(path_ + entry, errno == EACCES ? texts::kEntryNoPermission : texts::kEntryUnknown);
        return;
      }
      type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) {
      found_(FolderFile{.name = path_ + entry,
                        .folder = folder,
                        .entry = entry,
                        .follow_link = options_.follow_links,
                        .walk_depth = frames_.size()});
    } else if (type == DT_DIR && options_.recursive) {
      Descend(fd, entry);
    }
  }

  void Descend(int parent, const char* entry) {
    const int fd = openat(
        parent, entry,
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | (options_.follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      if (!Gone(errno)) Fail(path_ + entry, FolderFailure(errno));
      return;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
      Fail(path_ + entry, FolderFailure(errno));
      close(fd);
      return;
    }
    if ((options_.one_file_system && status.st_dev != device_) ||
        !visited_.insert({status.st_dev, status.st_ino}).second) {
      close(fd);
      return;
    }
    const std::string name = path_ + entry;
    path_.append(entry).push_back('/');
    Enter(fd, name);
  }

  const WalkOptions& options_;
  const std::function<void(Job)>& found_;
  dev_t device_ = 0;  // the named folder's file system
  std::set<FolderIdentity> visited_;
  std::deque<Frame> frames_;  // a deque: visiting one frame pushes the next, which moves none
  std::string path_;  // the name of the folder being visited, as shown, with a slash at the end
};

}  // namespace

namespace {

bool IsFolder(const picture::Location& location) {
  struct stat status {};
  return !location.path.empty() && stat(location.path.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode);
}

}  // namespace

void Walk(const std::vector<std::string>& names, const NextName& listed, const WalkOptions& options,
          const std::function<void(Job)>& found) {
  for (const std::string& name : names) {
    picture::Location location = picture::LocationOfArgument(name);
    if (IsFolder(location)) {
      // Each name is walked on its own: a folder named twice is answered twice.
      const int fd = open(location.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) {
        found(WalkFailure{.name = name, .reason = FolderFailure(errno)});
      } else {
        FolderWalk(options, found).Run(fd, name);
      }
    } else {
      found(NamedFile{.name = name, .location = std::move(location)});
    }
  }
  if (!listed) return;
  while (std::optional<std::string> name = listed()) {
    picture::Location location = picture::LocationOfArgument(*name);
    if (IsFolder(location)) continue;
    found(NamedFile{.name = std::move(*name), .location = std::move(location), .listed = true});
  }
}

}  // namespace sizes

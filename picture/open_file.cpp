/*
 * Opens a file in two steps: an O_PATH handle settles its type and size, then a second descriptor,
 * checked to be for the same inode, does the reading. Both functions return nullopt on success and
 * otherwise the failure.
 */
#include "picture/open_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace picture {

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

namespace {

int NoFollowUnless(bool follow_link) { return follow_link ? 0 : O_NOFOLLOW; }

}  // namespace

std::optional<Failure> ReopenSameFile(int folder, const char* name, bool follow_link,
                                      const struct stat& checked, Descriptor& file) {
  Descriptor again(openat(
      folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowUnless(follow_link)));
  if (again.get() < 0) return OpenFailure(errno);
  struct stat status;
  if (fstat(again.get(), &status) != 0) return Failure::kUnreadable;
  // Inode numbers are unique only within one device, so both must match; on a mismatch `again`
  // closes itself and `file` stays untouched.
  if (status.st_dev != checked.st_dev || status.st_ino != checked.st_ino) {
    return Failure::kUnreadable;
  }
  file = std::move(again);
  return std::nullopt;
}

std::optional<Failure> OpenRegularFile(int folder, const char* name, bool follow_link,
                                       Descriptor& file, std::uint64_t& size) {
  const Descriptor handle(openat(folder, name, O_PATH | O_CLOEXEC | NoFollowUnless(follow_link)));
  if (handle.get() < 0) return OpenFailure(errno);
  struct stat status;
  if (fstat(handle.get(), &status) != 0) return Failure::kUnreadable;
  if (!S_ISREG(status.st_mode)) return Failure::kNotAFile;
  // For handle 5 this is /proc/self/fd/5, itself a link, so O_NOFOLLOW here would make the opening
  // fail.
  const std::string same_file = "/proc/self/fd/" + std::to_string(handle.get());
  // `file` should come in empty: assignment swaps, and the temporary closing an old descriptor
  // could change the errno tested below.
  file = Descriptor(open(same_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  // The handle is open, so its entry is there whenever /proc is.
  if (file.get() < 0 && errno == ENOENT) {
    if (const std::optional<Failure> failure =
            ReopenSameFile(folder, name, follow_link, status, file)) {
      return failure;
    }
  } else if (file.get() < 0) {
    return OpenFailure(errno);
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return std::nullopt;
}

}  // namespace picture

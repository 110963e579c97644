// Opening a picture file: only a regular file is ever opened.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "picture/picture_size.h"

namespace picture {

// A file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }

  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens `name` (in the folder `folder`, a descriptor or AT_FDCWD) for reading only when it names
// a regular file, `size` bytes long. A device, a named pipe or a socket is never opened: opening
// one can act (a serial port's control lines, a tape's rewinding, a pipe's writer let go). Its
// type is told through a handle that opens nothing (O_PATH), and then that same file, not
// whatever the name may have come to mean meanwhile, is opened for reading: through
// /proc/self/fd, or where there is no /proc (a chroot, a small container) by the name again
// (ReopenSameFile). A symbolic link that is not to be followed is itself the file, and so not a
// regular one.
std::optional<Failure> OpenRegularFile(int folder, const char* name, bool follow_link,
                                       Descriptor& file, std::uint64_t& size);

// Opens `name` in `folder` for reading when it still names the file that `checked` describes
// (the same device and inode); a file put in its place is not read (kUnreadable). Without /proc
// this is the one way to open a file found by its name: a special file put in its place between
// the check and this opening would be opened (not waited on: O_NONBLOCK), and then not read.
std::optional<Failure> ReopenSameFile(int folder, const char* name, bool follow_link,
                                      const struct stat& checked, Descriptor& file);

}  // namespace picture

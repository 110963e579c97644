#include "picture/picture_size.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/formats.h"
#include "picture/library_messages.h"
#include "picture/open_file.h"

namespace picture {

namespace {

// The first bytes of a file, from which its format is told.
constexpr std::size_t kHeadBytes = 4096;

// Reads an open file with pread, and stops answering (reads nothing) once the reading is
// cancelled or the file gives an input/output error.
class FileReading {
 public:
  FileReading(int fd, GCancellable* cancellable) : fd_(fd), cancellable_(cancellable) {}

  // Whether a read has failed or met the cancellation: what was read may be incomplete.
  bool CutShort() const { return cut_short_; }

  ReadAt Reader() {
    return
        [this](std::uint64_t offset, std::span<std::uint8_t> into) { return Read(offset, into); };
  }

 private:
  std::size_t Read(std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size() && offset + done <= std::numeric_limits<off_t>::max()) {
      if (cut_short_ || g_cancellable_is_cancelled(cancellable_)) {
        cut_short_ = true;
        break;
      }
      const ssize_t got =
          pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) cut_short_ = true;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  int fd_;
  GCancellable* cancellable_;
  bool cut_short_ = false;
};

}  // namespace

Failure OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Failure::kNoSuchFile;
    case EACCES:
    case EPERM:
      return Failure::kNoPermission;
    default:
      return Failure::kUnreadable;
  }
}

namespace {

SizeOrFailure ReadOpenedBy(int folder, const char* name, bool follow_link,
                           GCancellable* cancellable) {
  Descriptor file;
  std::uint64_t file_size = 0;
  if (const std::optional<Failure> failure =
          OpenRegularFile(folder, name, follow_link, file, file_size)) {
    return *failure;
  }
  FileReading reading(file.get(), cancellable);
  const ReadAt read_at = reading.Reader();
  std::array<std::uint8_t, kHeadBytes> head_bytes;
  const std::span<const std::uint8_t> head = std::span(head_bytes).first(read_at(0, head_bytes));
  if (reading.CutShort()) return Failure::kUnreadable;

  // Here the file is open, regular and `file_size` bytes long, and its first bytes are known.
  const SizeOrFailure result = ReadByFormat({.fd = file.get(),
                                             .size = file_size,
                                             .head = head,
                                             .read = read_at,
                                             .cancellable = cancellable});
  // What was read in part, cancelled or failing, says nothing about the file.
  return reading.CutShort() ? Failure::kUnreadable : result;
}

// What the libraries log while `read` runs is kept; for a failure, the first message goes to
// `library_message` when it is given.
template <class Read>
SizeOrFailure KeepingLibraryMessages(std::string* library_message, Read read) {
  const KeptLibraryMessages kept;
  SizeOrFailure result = read();
  if (library_message != nullptr) {
    *library_message = std::holds_alternative<Failure>(result) ? kept.First() : std::string();
  }
  return result;
}

}  // namespace

SizeOrFailure ReadSize(const Location& location, GCancellable* cancellable,
                       std::string* library_message) {
  if (location.path.empty()) {
    return location.malformed ? Failure::kMalformedAddress : Failure::kNotLocal;
  }
  return KeepingLibraryMessages(library_message, [&] {
    return ReadOpenedBy(AT_FDCWD, location.path.c_str(), true, cancellable);
  });
}

SizeOrFailure ReadSizeAt(int folder, const std::string& name, bool follow_link,
                         GCancellable* cancellable, std::string* library_message) {
  // One name in the folder, never a path through it.
  if (name.empty() || name.find('/') != std::string::npos) return Failure::kNoSuchFile;
  return KeepingLibraryMessages(library_message, [&] {
    return ReadOpenedBy(folder, name.c_str(), follow_link, cancellable);
  });
}

FirstPicture ReadFirstPicture(std::span<const Location> locations, GCancellable* cancellable) {
  FirstPicture first{.index = 0, .result = Failure::kNotAPicture};
  for (std::size_t i = 0; i < locations.size(); ++i) {
    if (g_cancellable_is_cancelled(cancellable))
      return {.index = i, .result = Failure::kUnreadable};
    SizeOrFailure result = ReadSize(locations[i], cancellable);
    if (std::holds_alternative<Size>(result)) return {.index = i, .result = result};
    if (i == 0) first.result = result;
  }
  return first;
}

}  // namespace picture

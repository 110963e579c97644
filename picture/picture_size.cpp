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

#include "picture/header_readers.h"
#include "picture/library_readers.h"
#include "picture/svg_size.h"

namespace picture {

namespace {

// The first bytes of a file, from which its format is told.
constexpr std::size_t kHeadBytes = 4096;
// The most a gdk-pixbuf loader is given. The formats whose loaders tell the size as soon as
// they have read it keep it in their first few hundred bytes (GIF, BMP, TGA, PNM, XBM), or
// after a directory of a few entries (ICO, ANI, QTIF); JPEG and PNG, whose size the loaders
// tell only after metadata that may take megabytes, TIFF, WebP and XPM are read by our own
// readers. The bound is set by
// the loaders that keep what they are given and tell the size only when closed (ICNS, and SVG
// whose root element leaves the size to what is drawn): 256 KiB of the heaviest SVG documents
// tried (many small elements, texts, references, filters) cost librsvg
// up to 37 MiB and 130 ms, within the bounds on memory and time with room to spare.
constexpr std::uint64_t kLoaderBudget = 256 * 1024;
// The loaders are fed in pieces of this size.
constexpr std::size_t kPieceBytes = 64 * 1024;

// A file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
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
// a regular file. A device, a named pipe or a socket is never opened: opening one can act (a
// serial port's control lines, a tape's rewinding, a pipe's writer let go). Its type is told
// through a handle that opens nothing (O_PATH), and then that same file, not whatever the name
// may have come to mean meanwhile, is opened for reading. A symbolic link that is not to be
// followed is itself the file, and so not a regular one.
std::optional<Failure> OpenRegularFile(int folder, const char* name, bool follow_link,
                                       Descriptor& file, std::uint64_t& size) {
  const Descriptor handle(
      openat(folder, name, O_PATH | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW)));
  if (handle.get() < 0) return OpenFailure(errno);
  struct stat status;
  if (fstat(handle.get(), &status) != 0) return Failure::kUnreadable;
  if (!S_ISREG(status.st_mode)) return Failure::kNotAFile;
  const std::string same_file = "/proc/self/fd/" + std::to_string(handle.get());
  file = Descriptor(open(same_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return OpenFailure(errno);
  size = static_cast<std::uint64_t>(status.st_size);
  return std::nullopt;
}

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

struct LoaderProgress {
  bool sized = false;
  int width = 0;
  int height = 0;
};

// Nothing here can raise: a C callback of gdk-pixbuf's, on this thread.
void SizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* progress = static_cast<LoaderProgress*>(data);
  progress->sized = true;
  progress->width = width;
  progress->height = height;
  // A size of nothing makes the loader stop before it allocates any pixels.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

struct LoaderUnref {
  void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

// Any other format through gdk-pixbuf's loaders, given at most the first kLoaderBudget bytes.
SizeOrFailure ReadWithLoader(const ReadAt& read, std::uint64_t file_size) {
  const std::unique_ptr<GdkPixbufLoader, LoaderUnref> loader(gdk_pixbuf_loader_new());
  LoaderProgress progress;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(SizePrepared), &progress);
  std::vector<std::uint8_t> piece(kPieceBytes);
  const std::uint64_t given = std::min(file_size, kLoaderBudget);
  std::uint64_t at = 0;
  bool refused = false;
  while (!progress.sized && at < given) {
    const std::size_t got =
        read(at, std::span(piece).first(std::min<std::uint64_t>(piece.size(), given - at)));
    if (got == 0) break;
    at += got;
    GError* error = nullptr;
    refused = !gdk_pixbuf_loader_write(loader.get(), piece.data(), got, &error);
    g_clear_error(&error);
    if (refused) break;
  }
  // Loaders that keep what they are given tell the size when closed. Closing a loader that has
  // failed, and so closed itself, does nothing; a failing close need not say why.
  GError* error = nullptr;
  gdk_pixbuf_loader_close(loader.get(), &error);
  g_clear_error(&error);
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
  if (progress.sized && progress.width > 0 && progress.height > 0) {
    return AsShown(static_cast<std::uint32_t>(progress.width),
                   static_cast<std::uint32_t>(progress.height), 1);
  }
  if (format == nullptr) return Failure::kNotAPicture;
  // A loader that took everything it was given without finding the size needs the rest.
  if (!refused && at == kLoaderBudget && file_size > kLoaderBudget) {
    return Failure::kSizeNeedsWholeFile;
  }
  return Failure::kDamagedHeader;
}

// The size, by the format that the first bytes show.
SizeOrFailure ReadByContent(std::span<const std::uint8_t> head, const ReadAt& read,
                            std::uint64_t file_size) {
  // gdk-pixbuf's TIFF and WebP loaders read the whole file before they tell the size, its PNG
  // loader only once it meets the image data, and its XPM loader copies the file into a
  // temporary one.
  if (StartsLikeTiff(head)) return ReadTiff(read);
  if (StartsLikeJpeg(head)) return ReadJpeg(read);
  if (StartsLikePng(head)) return ReadPng(read);
  if (StartsLikeWebp(head)) return ReadWebp(read);
  if (StartsLikeXpm(head)) return ReadXpm(read, file_size);
  // SVG and SVGZ by their root element: gdk-pixbuf's loader reads the whole document, and at
  // another resolution than librsvg's renderer. What the root leaves open (the extent of what
  // is drawn) the loader works out, for an SVG within its bound.
  if (StartsLikeXml(head) || StartsLikeGzip(head)) {
    const bool compressed = StartsLikeGzip(head);
    if (std::optional<SizeOrFailure> size = ReadSvg(read, compressed)) return *size;
    if (compressed) return Failure::kSizeNeedsWholeFile;
  }
  return ReadWithLoader(read, file_size);
}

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
  // libheif and LibRaw read through the descriptor, with bounds and cancellation of their own.
  if (LooksLikeHeif(head)) return ReadHeifSize(file.get(), file_size, cancellable);
  if (MayBeRaw(head, read_at)) {
    if (std::optional<SizeOrFailure> raw = ReadRawSize(file.get(), file_size, cancellable)) {
      return *raw;
    }
  }
  const SizeOrFailure result = ReadByContent(head, read_at, file_size);
  // What was read in part, cancelled or failing, says nothing about the file.
  return reading.CutShort() ? Failure::kUnreadable : result;
}

}  // namespace

SizeOrFailure ReadSize(const Location& location, GCancellable* cancellable) {
  if (location.path.empty()) {
    return location.malformed ? Failure::kMalformedAddress : Failure::kNotLocal;
  }
  return ReadOpenedBy(AT_FDCWD, location.path.c_str(), true, cancellable);
}

SizeOrFailure ReadSizeAt(int folder, const std::string& name, bool follow_link,
                         GCancellable* cancellable) {
  // One name in the folder, never a path through it.
  if (name.empty() || name.find('/') != std::string::npos) return Failure::kNoSuchFile;
  return ReadOpenedBy(folder, name.c_str(), follow_link, cancellable);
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

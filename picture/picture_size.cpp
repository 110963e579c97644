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
#include <string_view>

#include "picture/library_readers.h"
#include "picture/tiff_directory.h"

namespace picture {

namespace {

// The loaders are fed in pieces of this size: a JPEG or PNG header fits in the first one.
constexpr std::size_t kChunkBytes = 4096;

class OpenFile {
 public:
  explicit OpenFile(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }

  // How many bytes were read at offset into `into`: fewer at the end of the file; none on an
  // error, which is then in errno.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t done = 0;
    while (done < into.size() && offset + done <= std::numeric_limits<off_t>::max()) {
      const ssize_t got =
          pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int fd_;
};

Failure OpenFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return Failure::kNoSuchFile;
    case EACCES:
    case EPERM:
      return Failure::kNoPermission;
    default:
      return Failure::kUnreadable;
  }
}

Size AsShown(std::uint32_t width, std::uint32_t height, int orientation) {
  const Size stored{static_cast<int>(width), static_cast<int>(height)};
  return SwapsWidthAndHeight(orientation) ? Size{stored.height, stored.width} : stored;
}

// The bytes of a structure that starts at `base` in the file and is `length` bytes long.
ReadAt Within(const OpenFile& file, std::uint64_t base, std::uint64_t length) {
  return [&file, base, length](std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset >= length) return std::size_t{0};
    return file.ReadAt(base + offset,
                       into.first(std::min<std::uint64_t>(into.size(), length - offset)));
  };
}

int OrientationIn(const OpenFile& file, std::uint64_t base, std::uint64_t length) {
  const std::optional<DirectoryFields> fields = ReadFirstDirectory(Within(file, base, length));
  return fields ? fields->orientation : 1;
}

// A JPEG's EXIF block is an APP1 segment that begins "Exif\0\0", before the first scan.
int JpegOrientation(const OpenFile& file) {
  constexpr std::uint8_t kApp1 = 0xE1;
  constexpr std::uint8_t kStartOfScan = 0xDA;
  constexpr std::uint8_t kEndOfImage = 0xD9;
  constexpr std::string_view kExifStart("Exif\0\0", 6);
  std::uint64_t at = 2;  // after the start-of-image marker
  std::array<std::uint8_t, 4 + kExifStart.size()> segment;
  for (int segments = 0; segments < 1000; ++segments) {
    if (file.ReadAt(at, std::span(segment).first(4)) < 4 || segment[0] != 0xFF) return 1;
    const std::uint8_t marker = segment[1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) return 1;
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
    if (standalone) {
      at += 2;
      continue;
    }
    const std::uint64_t length = std::uint64_t{segment[2]} << 8 | segment[3];
    if (marker == kApp1 && length >= 2 + kExifStart.size() &&
        file.ReadAt(at + 4, std::span(segment).subspan(4)) == kExifStart.size() &&
        std::memcmp(&segment[4], kExifStart.data(), kExifStart.size()) == 0) {
      const std::uint64_t exif = at + 4 + kExifStart.size();
      return OrientationIn(file, exif, length - 2 - kExifStart.size());
    }
    at += 2 + length;
  }
  return 1;
}

// A PNG's EXIF block is an eXIf chunk before the image data.
int PngOrientation(const OpenFile& file) {
  std::uint64_t at = 8;  // after the signature
  std::array<std::uint8_t, 8> chunk;
  for (int chunks = 0; chunks < 1000; ++chunks) {
    if (file.ReadAt(at, chunk) < chunk.size()) return 1;
    const std::uint64_t length =
        std::uint64_t{chunk[0]} << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
    const std::string_view type(reinterpret_cast<const char*>(&chunk[4]), 4);
    if (type == "IDAT" || type == "IEND") return 1;
    if (type == "eXIf") return OrientationIn(file, at + chunk.size(), length);
    at += chunk.size() + length + 4;  // the chunk's CRC follows its data
  }
  return 1;
}

SizeOrFailure ReadTiff(const OpenFile& file) {
  const std::optional<DirectoryFields> fields =
      ReadFirstDirectory(Within(file, 0, std::numeric_limits<std::uint64_t>::max()));
  if (!fields || !fields->width || !fields->height || *fields->width == 0 || *fields->height == 0 ||
      *fields->width > std::numeric_limits<int>::max() ||
      *fields->height > std::numeric_limits<int>::max()) {
    return Failure::kDamagedHeader;
  }
  return AsShown(*fields->width, *fields->height, fields->orientation);
}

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

SizeOrFailure ReadWithLoader(const OpenFile& file, GCancellable* cancellable) {
  const std::unique_ptr<GdkPixbufLoader, LoaderUnref> loader(gdk_pixbuf_loader_new());
  LoaderProgress progress;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(SizePrepared), &progress);
  std::array<std::uint8_t, kChunkBytes> chunk;
  std::uint64_t at = 0;
  bool unreadable = false;
  while (!progress.sized) {
    if (g_cancellable_is_cancelled(cancellable)) {
      unreadable = true;
      break;
    }
    errno = 0;
    const std::size_t got = file.ReadAt(at, chunk);
    if (got == 0) {
      unreadable = errno != 0;
      break;
    }
    at += got;
    if (!gdk_pixbuf_loader_write(loader.get(), chunk.data(), got, nullptr)) break;
  }
  GError* error = nullptr;
  // Loaders that read the whole file before they decode give the size when closed. Closing a
  // loader that has failed, and so closed itself, does nothing.
  if (!gdk_pixbuf_loader_close(loader.get(), &error)) g_error_free(error);
  if (progress.sized && progress.width > 0 && progress.height > 0) {
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get());
    const std::unique_ptr<gchar, decltype(&g_free)> owned_name(
        format != nullptr ? gdk_pixbuf_format_get_name(format) : nullptr, &g_free);
    const std::string_view name = owned_name != nullptr ? owned_name.get() : "";
    const int orientation = name == "jpeg"  ? JpegOrientation(file)
                            : name == "png" ? PngOrientation(file)
                                            : 1;
    return AsShown(static_cast<std::uint32_t>(progress.width),
                   static_cast<std::uint32_t>(progress.height), orientation);
  }
  if (unreadable) return Failure::kUnreadable;
  return gdk_pixbuf_loader_get_format(loader.get()) != nullptr ? Failure::kDamagedHeader
                                                               : Failure::kNotAPicture;
}

}  // namespace

SizeOrFailure ReadSize(const Location& location, GCancellable* cancellable) {
  if (location.path.empty()) return Failure::kNotLocal;
  // Not blocking: a named pipe with no writer must not hold the reading up.
  const OpenFile file(location.path);
  if (file.fd() < 0) return OpenFailure(errno);
  struct stat status;
  if (fstat(file.fd(), &status) != 0) return Failure::kUnreadable;
  if (!S_ISREG(status.st_mode)) return Failure::kNotAPicture;

  std::array<std::uint8_t, kChunkBytes> head{};
  errno = 0;
  const std::size_t got = file.ReadAt(0, head);
  if (got == 0 && errno != 0) return OpenFailure(errno);
  const std::span<const std::uint8_t> start = std::span(head).first(got);
  const auto file_size = static_cast<std::uint64_t>(status.st_size);
  if (LooksLikeHeif(start)) return ReadHeifSize(file.fd(), file_size, cancellable);
  if (MayBeRaw(start, Within(file, 0, file_size))) {
    if (std::optional<SizeOrFailure> raw = ReadRawSize(file.fd(), file_size, cancellable)) {
      return *raw;
    }
  }
  // gdk-pixbuf's TIFF loader reads the whole file before it tells the size.
  if (StartsLikeTiff(std::span(head).first(got))) return ReadTiff(file);
  return ReadWithLoader(file, cancellable);
}

FirstPicture ReadFirstPicture(std::span<const Location> locations, GCancellable* cancellable) {
  FirstPicture first{.index = 0, .result = Failure::kNotAPicture};
  for (std::size_t i = 0; i < locations.size(); ++i) {
    SizeOrFailure result = ReadSize(locations[i], cancellable);
    if (std::holds_alternative<Size>(result)) return {.index = i, .result = result};
    if (i == 0) first.result = result;
  }
  return first;
}

}  // namespace picture

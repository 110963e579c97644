// A picture file's width and height as a person sees it, read from the file's headers without
// decoding the picture.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "picture/location.h"

typedef struct _GCancellable GCancellable;

namespace picture {

struct Size {
  int width = 0;
  int height = 0;
  // How it was read: the format's name ("JPEG", "PNG"; see picture/formats.cpp), and whether
  // the picture's orientation turned it a quarter, so that the width and height shown are the
  // stored ones swapped (unknown where a library applies the orientation itself: HEIF, raw
  // camera files, JPEG XL).
  std::string_view format;
  std::optional<bool> turned;
  // Two sizes are the same when their width and height are, however they were read.
  friend bool operator==(const Size& a, const Size& b) {
    return a.width == b.width && a.height == b.height;
  }
};

enum class Failure {
  kNotAPicture,         // no image format that the installed loaders read
  kNotAFile,            // a folder, device, named pipe or socket: never opened
  kNoSuchFile,          //
  kNoPermission,        // the file may not be read
  kNotLocal,            // a URI of another host or another scheme than file://
  kMalformedAddress,    // an address written wrongly (see LocationOfUri), which names no file
  kDamagedHeader,       // an image format whose header ends or breaks before it gives the size
  kUnreadable,          // reading failed (an input/output error), or the reading was cancelled
  kSizeNeedsWholeFile,  // the size lies behind more of the file than may be read: a format that
                        // tells it only once read whole, or a HEIF file whose size needs more
};

using SizeOrFailure = std::variant<Size, Failure>;

// Why a file or folder could not be opened, from open's errno.
Failure OpenFailure(int error);

// The size as shown: an EXIF orientation of 5 to 8 (a phone held upright) swaps the stored width
// and height. The format is told from the first bytes (picture/formats.cpp): most headers and
// their EXIF blocks are read here, HEIF and AVIF files by libheif, raw camera files by LibRaw and
// JPEG XL by libjxl (picture/library_readers.h), SVG and SVGZ drawings by their root element
// (picture/svg_size.h); the remaining formats through gdk-pixbuf's
// loaders, which stop once they know the size and are given at most the first 256 KiB of the
// file. Only a regular file is opened. Whatever the file holds, the reading takes bounded time
// and memory, and no disk. Safe on any thread; stops early when `cancellable` is cancelled.
// What the libraries log meanwhile on this thread is kept (picture/library_messages.h): for a
// file that failed, the first such message goes to `library_message` when it is given (empty
// when there was none); for a file that was read, it is dropped.
SizeOrFailure ReadSize(const Location& location, GCancellable* cancellable = nullptr,
                       std::string* library_message = nullptr);

// The same for the file `name` (one name, no slash) in the open folder `folder`, a descriptor
// that stays the caller's: no length of the folder's path limits the reading. A symbolic link
// is followed only when `follow_link`; else it is not a file (Failure::kNotAFile).
SizeOrFailure ReadSizeAt(int folder, const std::string& name, bool follow_link,
                         GCancellable* cancellable = nullptr,
                         std::string* library_message = nullptr);

struct FirstPicture {
  std::size_t index = 0;  // of the location that the result is for
  SizeOrFailure result;
};

// The first of the locations that holds a picture; when none does, the first one's failure.
FirstPicture ReadFirstPicture(std::span<const Location> locations,
                              GCancellable* cancellable = nullptr);

}  // namespace picture

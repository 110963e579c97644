// The SVG reader module: the size of a drawing whose root element leaves it open (no width,
// height or viewBox: the extent of what it draws), as rsvg-convert renders it by default. librsvg
// parses the whole document for that, so it is given one only within a budget.
#include <librsvg/rsvg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "picture/reader_module.h"

namespace {

// As for gdk-pixbuf's loaders: 256 KiB of the heaviest documents tried (many small elements,
// texts, references, filters) cost librsvg up to 37 MiB and 130 ms.
constexpr std::uint64_t kReadBudget = 256 * 1024;
constexpr std::size_t kPieceBytes = 64 * 1024;
// CSS's resolution, which rsvg-convert renders at unless told otherwise.
constexpr double kPixelsPerInch = 96;
// The largest size an int holds.
constexpr double kLargest = 0x7FFFFFFF;

struct HandleUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};

// The whole file, read in pieces between which a cancelled reading stops; none when reading
// fails or the reading is cancelled.
std::optional<std::vector<guint8>> ReadDocument(const QuillfenSizeRequest& request) {
  std::vector<guint8> document(request.file_size);
  for (std::size_t at = 0; at < document.size();) {
    if (request.cancelled(request.cancelled_data) != 0) return std::nullopt;
    const std::size_t wanted = std::min(kPieceBytes, document.size() - at);
    const ssize_t got = pread(request.fd, document.data() + at, wanted, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) {  // the file is shorter than it was
      document.resize(at);
      break;
    }
    at += static_cast<std::size_t>(got);
  }
  if (request.cancelled(request.cancelled_data) != 0) return std::nullopt;
  return document;
}

// The size in pixels, rounded up as rsvg-convert rounds it: the document's own width and height
// when it has them, else the extent of what it draws (its ink), with percentages of a viewport
// of one pixel. None when it draws nothing.
bool DrawingSize(RsvgHandle* handle, double& width, double& height) {
  rsvg_handle_set_dpi(handle, kPixelsPerInch);
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    const RsvgRectangle viewport{0, 0, 1, 1};
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* error = nullptr;
    const bool measured =
        rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport, &ink, &logical, &error);
    g_clear_error(&error);
    if (!measured) return false;
    width = ink.width;
    height = ink.height;
  }
  width = std::ceil(width);
  height = std::ceil(height);
  return width >= 1 && height >= 1 && width <= kLargest && height <= kLargest;
}

int ReadSize(const QuillfenSizeRequest* request, int* width, int* height) {
  if (request->file_size > kReadBudget) return kQuillfenTooLarge;
  const std::optional<std::vector<guint8>> document = ReadDocument(*request);
  if (!document) return kQuillfenUnreadable;
  GError* error = nullptr;
  const std::unique_ptr<RsvgHandle, HandleUnref> handle(
      rsvg_handle_new_from_data(document->data(), document->size(), &error));
  if (!handle) {
    if (error != nullptr && request->say != nullptr) request->say("librsvg", error->message);
    g_clear_error(&error);
    return kQuillfenDamaged;
  }
  double shown_width = 0;
  double shown_height = 0;
  if (!DrawingSize(handle.get(), shown_width, shown_height)) return kQuillfenDamaged;
  *width = static_cast<int>(shown_width);
  *height = static_cast<int>(shown_height);
  return kQuillfenSized;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int quillfen_read_size(
    const QuillfenSizeRequest* request, int* width, int* height) {
  return ReadSize(request, width, height);
}

// The SVG reader module: the size of a drawing whose root element leaves it to the document (no
// width, height or viewBox: the extent of what it draws; or a style sheet that may set it), as
// rsvg-convert renders it by default. librsvg parses the whole document for that, so it is given
// one only within a budget.
#include <librsvg/rsvg.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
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

// A length in pixels at CSS's resolution; none in per cent (of no viewport), or in font units,
// whose font size only librsvg's cascade knows.
std::optional<double> Pixels(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX:
      return length.length;
    case RSVG_UNIT_IN:
      return length.length * kPixelsPerInch;
    case RSVG_UNIT_CM:
      return length.length * kPixelsPerInch / 2.54;
    case RSVG_UNIT_MM:
      return length.length * kPixelsPerInch / 25.4;
    case RSVG_UNIT_PT:
      return length.length * kPixelsPerInch / 72;
    case RSVG_UNIT_PC:
      return length.length * kPixelsPerInch / 6;
    default:
      return std::nullopt;
  }
}

// The size that the document's width, height and viewBox give, as rsvg-convert takes it: both
// in pixels; one, the other from the viewBox's proportions; neither (in per cent, or automatic:
// as a style sheet may leave them), the viewBox's. None without a viewBox.
bool IntrinsicSize(RsvgHandle* handle, double& width, double& height) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return true;
  gboolean has_width = false;
  gboolean has_height = false;
  gboolean has_view_box = false;
  RsvgLength given_width{};
  RsvgLength given_height{};
  RsvgRectangle view_box{};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &given_width, &has_height, &given_height,
                                       &has_view_box, &view_box);
  if (!has_view_box || !(view_box.width > 0) || !(view_box.height > 0)) return false;
  const std::optional<double> pixel_width = Pixels(given_width);
  const std::optional<double> pixel_height = Pixels(given_height);
  const auto in_font_units = [](const RsvgLength& length) {
    return length.unit == RSVG_UNIT_EM || length.unit == RSVG_UNIT_EX;
  };
  if (in_font_units(given_width) || in_font_units(given_height)) {
    // Only librsvg knows the font size: its older measure, in whole pixels, has it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    RsvgDimensionData dimensions{};
    rsvg_handle_get_dimensions(handle, &dimensions);
    G_GNUC_END_IGNORE_DEPRECATIONS
    width = dimensions.width;
    height = dimensions.height;
  } else if (pixel_width) {
    width = *pixel_width;
    height = *pixel_width * view_box.height / view_box.width;
  } else if (pixel_height) {
    width = *pixel_height * view_box.width / view_box.height;
    height = *pixel_height;
  } else {
    width = view_box.width;
    height = view_box.height;
  }
  return true;
}

// The size in pixels, rounded up as rsvg-convert rounds it: the document's own (IntrinsicSize)
// when it has one, else the extent of what it draws (its ink), with percentages of a viewport
// of one pixel. None when it draws nothing.
bool DrawingSize(RsvgHandle* handle, double& width, double& height) {
  rsvg_handle_set_dpi(handle, kPixelsPerInch);
  if (!IntrinsicSize(handle, width, height)) {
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

// Where librsvg looks for the style sheets that the document's xml-stylesheet instructions name,
// as rsvg-convert looks beside the file: the file's own path, through the descriptor that it was
// opened by; none where there is no /proc, and for a document that names none, so that nothing
// else the document names (pictures it draws) is loaded from beside it.
GFile* StyleSheetBase(const QuillfenSizeRequest& request, const std::vector<guint8>& document) {
  constexpr std::string_view kInstruction = "xml-stylesheet";
  if (std::search(document.begin(), document.end(), kInstruction.begin(), kInstruction.end()) ==
      document.end()) {
    return nullptr;
  }
  const std::string link = "/proc/self/fd/" + std::to_string(request.fd);
  std::array<char, PATH_MAX> path;
  const ssize_t length = readlink(link.c_str(), path.data(), path.size() - 1);
  if (length <= 0 || path[0] != '/') return nullptr;
  path[static_cast<std::size_t>(length)] = '\0';
  return g_file_new_for_path(path.data());
}

int ReadSize(const QuillfenSizeRequest* request, int* width, int* height) {
  if (request->file_size > kReadBudget) return kQuillfenTooLarge;
  const std::optional<std::vector<guint8>> document = ReadDocument(*request);
  if (!document) return kQuillfenUnreadable;
  const std::unique_ptr<GInputStream, ObjectUnref> stream(g_memory_input_stream_new_from_data(
      document->data(), static_cast<gssize>(document->size()), nullptr));
  const std::unique_ptr<GFile, ObjectUnref> base(StyleSheetBase(*request, *document));
  GError* error = nullptr;
  const std::unique_ptr<RsvgHandle, ObjectUnref> handle(rsvg_handle_new_from_stream_sync(
      stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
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

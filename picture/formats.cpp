#include "picture/formats.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/header_readers.h"
#include "picture/library_readers.h"
#include "picture/svg_size.h"

namespace picture {

namespace {

// The most a gdk-pixbuf loader is given. The formats whose loaders tell the size as soon as
// they have read it keep it in their first few hundred bytes (GIF, BMP), or after a directory
// of a few entries (ANI, QTIF). The bound is set by the loaders that keep what they are given
// and tell the size only when closed: 256 KiB of the heaviest SVG documents tried (many small
// elements, texts, references, filters) cost librsvg up to 37 MiB and 130 ms, within the bounds on
// memory and time with room to spare.
constexpr std::uint64_t kLoaderBudget = 256 * 1024;
// The loaders are fed in pieces of this size.
constexpr std::size_t kPieceBytes = 64 * 1024;

struct LoaderProgress {
  bool sized = false;
  int width = 0;
  int height = 0;
};

// The loader's format by its name, in capitals as the table's names are ("ICNS"); kept for the
// rest of the run, as GLib's interned strings are.
std::string_view LoaderFormatName(GdkPixbufFormat* format) {
  if (format == nullptr) return {};
  gchar* name = gdk_pixbuf_format_get_name(format);
  gchar* capitals = g_ascii_strup(name, -1);
  const char* kept = g_intern_string(capitals);
  g_free(capitals);
  g_free(name);
  return kept;
}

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

}  // namespace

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
    return NamedFormat(AsShown(static_cast<std::uint32_t>(progress.width),
                               static_cast<std::uint32_t>(progress.height), 1),
                       LoaderFormatName(format));
  }
  if (format == nullptr) return Failure::kNotAPicture;
  // A loader that took everything it was given without finding the size needs the rest.
  if (!refused && at == kLoaderBudget && file_size > kLoaderBudget) {
    return Failure::kSizeNeedsWholeFile;
  }
  return Failure::kDamagedHeader;
}

namespace {

// A row of the table: what tells the format from the first bytes, and its reader, which may
// decline the file (none): the next row that recognises it then reads it.
struct Format {
  std::string_view name;
  bool (*recognises)(const OpenFile& file);
  std::optional<SizeOrFailure> (*read)(const OpenFile& file);
};

// A raw camera file goes to LibRaw first (many are TIFF files whose first directory is a small
// preview). A plain TIFF can carry what only hints at a raw file (a reduced copy first, further
// pictures): it is read as TIFF when LibRaw declines it, fails on it, or is not there. A file that
// is surely raw is not: its first directory is a preview, not the picture.
std::optional<SizeOrFailure> ReadRaw(const OpenFile& file) {
  const RawMark mark = RawMarkOf(file.head, file.read);
  const std::optional<SizeOrFailure> raw = ReadRawSize(file.fd, file.size, file.cancellable);
  if (mark == RawMark::kRaw) return raw;
  const bool settled =
      raw && (std::holds_alternative<Size>(*raw) || *raw == SizeOrFailure(Failure::kUnreadable));
  return settled ? raw : std::nullopt;
}

// The rows' parts: a format told by its first bytes alone, and a reader of ours, which never
// declines a file that it recognised.
template <bool (*starts)(std::span<const std::uint8_t>)>
bool ByHead(const OpenFile& file) {
  return starts(file.head);
}

template <SizeOrFailure (*read)(const ReadAt&)>
std::optional<SizeOrFailure> Ours(const OpenFile& file) {
  return read(file.read);
}

// From the first bytes to the reader, in order: the first row that recognises the file and
// does not decline it reads it. gdk-pixbuf's loaders are the last resort, for the formats no
// reader of ours knows (ICNS, ANI, QTIF and what other loaders are installed), which it reads at
// a few times the cost of a reader of ours (a loader made and fed for each file): its
// TIFF and WebP loaders read a whole file before they tell the size, its PNG loader the
// metadata before the image data, its XPM loader copies the file into a temporary one, its PNM
// and TGA loaders warn on standard error about files they read, and its ICO and BMP loaders
// believe the lengths that a damaged header claims (gigabytes).
constexpr std::array kFormats = {
    // libheif, LibRaw and libjxl, in modules loaded on first need; a missing module reads no
    // HEIF or JPEG XL file, and no file that is surely raw.
    Format{"HEIF", ByHead<LooksLikeHeif>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadHeifSize(file.fd, file.size, file.cancellable);
           }},
    Format{"raw",
           [](const OpenFile& file) { return RawMarkOf(file.head, file.read) != RawMark::kNone; },
           ReadRaw},
    Format{"TIFF", ByHead<StartsLikeTiff>, Ours<ReadTiff>},
    Format{"JPEG", ByHead<StartsLikeJpeg>, Ours<ReadJpeg>},
    Format{"PNG", ByHead<StartsLikePng>, Ours<ReadPng>},
    Format{"WebP", ByHead<StartsLikeWebp>, Ours<ReadWebp>},
    Format{"GIF", ByHead<StartsLikeGif>, Ours<ReadGif>},
    Format{"BMP", ByHead<StartsLikeBmp>, Ours<ReadBmp>},
    Format{"XPM", ByHead<StartsLikeXpm>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadXpm(file.read, file.size);
           }},
    Format{"ICO", ByHead<StartsLikeIco>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadIco(file.read, file.size);
           }},
    Format{"XCF", ByHead<StartsLikeXcf>, Ours<ReadXcf>},
    Format{"Netpbm", ByHead<StartsLikePnm>, Ours<ReadPnm>},
    Format{"XBM", ByHead<StartsLikeXbm>, Ours<ReadXbm>},
    Format{"JPEG XL", ByHead<LooksLikeJxl>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadJxlSize(file.fd, file.size, file.cancellable);
           }},
    // SVG and SVGZ by their root element: gdk-pixbuf's loader reads a whole document, and at
    // another resolution than librsvg's renderer. What the root leaves open (the extent of what
    // is drawn) librsvg works out in a module, for an SVG within its bound, or else
    // gdk-pixbuf's loader, which rounds it to the nearest pixel rather than up.
    Format{"SVG", ByHead<StartsLikeXml>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             if (std::optional<SizeOrFailure> size = ReadSvg(file.read, false)) return size;
             return ReadSvgDrawing(file.fd, file.size, file.cancellable);
           }},
    Format{"SVGZ", ByHead<StartsLikeGzip>,
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadSvg(file.read, true).value_or(Failure::kSizeNeedsWholeFile);
           }},
    // TGA has no mark of its own at the start, so it comes after every format that has one.
    Format{"TGA",
           [](const OpenFile& file) { return LooksLikeTga(file.head, file.read, file.size); },
           Ours<ReadTga>},
    Format{"gdk-pixbuf", [](const OpenFile&) { return true; },
           [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadWithLoader(file.read, file.size);
           }},
};

}  // namespace

SizeOrFailure NamedFormat(SizeOrFailure result, std::string_view name) {
  if (auto* size = std::get_if<Size>(&result); size != nullptr && size->format.empty()) {
    size->format = name;
  }
  return result;
}

SizeOrFailure ReadByFormat(const OpenFile& file) {
  for (const Format& format : kFormats) {
    if (!format.recognises(file)) continue;
    if (std::optional<SizeOrFailure> result = format.read(file)) {
      return NamedFormat(std::move(*result), format.name);
    }
  }
  return Failure::kNotAPicture;
}

}  // namespace picture

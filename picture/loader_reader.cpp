#include "picture/loader_reader.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "picture/formats.h"
#include "picture/header_readers.h"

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

}  // namespace picture

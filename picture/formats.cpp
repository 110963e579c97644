#include "picture/formats.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/header_readers.h"
#include "picture/library_readers.h"
#include "picture/loader_reader.h"
#include "picture/tiff_directory.h"

namespace picture {

namespace {

// What a row's reading comes to when its reader declines the file (its library does not know
// it, or its root leaves the size open), or when its module or the module's library is missing:
// the next row that recognises the file reads it, or this failure.
enum class Then { kNextRow, kNotAPicture, kDamagedHeader, kSizeNeedsWholeFile };

std::optional<SizeOrFailure> Outcome(Then then) {
  switch (then) {
    case Then::kNotAPicture:
      return Failure::kNotAPicture;
    case Then::kDamagedHeader:
      return Failure::kDamagedHeader;
    case Then::kSizeNeedsWholeFile:
      return Failure::kSizeNeedsWholeFile;
    case Then::kNextRow:
      break;
  }
  return std::nullopt;
}

// A row of the table: its format's name as records give it, what tells the format from the first
// bytes, and its reader (none: it declines the file), which may be a module over a library.
struct Format {
  std::string_view name;
  bool (*recognises)(const OpenFile& file);
  std::optional<SizeOrFailure> (*read)(const OpenFile& file);
  Then declined = Then::kNextRow;
  std::optional<Module> module;
  Then without_module = Then::kNextRow;
  // Only a size (or a reading that failed) settles the file; any other failure goes on to the
  // next row.
  bool only_a_size_settles = false;
};

// The rows' parts: a format told by its first bytes alone; a reader of ours, which never
// declines a file that it recognised; a module.
template <bool (*starts)(std::span<const std::uint8_t>)>
bool ByHead(const OpenFile& file) {
  return starts(file.head);
}

template <SizeOrFailure (*read)(const ReadAt&)>
std::optional<SizeOrFailure> Ours(const OpenFile& file) {
  return read(file.read);
}

template <SizeOrFailure (*read)(const ReadAt&, std::uint64_t)>
std::optional<SizeOrFailure> OursWithFileSize(const OpenFile& file) {
  return read(file.read, file.size);
}

template <Module module>
std::optional<SizeOrFailure> InModule(const OpenFile& file) {
  return ReadWithModule(module, file.fd, file.size, file.cancellable);
}

template <RawMark mark>
bool HasRawMark(const OpenFile& file) {
  return RawMarkOf(file.head, file.read) == mark;
}

constexpr std::string_view kSvg = "SVG";
constexpr std::string_view kRaw = "raw";

// From the first bytes to the reader, in order: the first row that recognises the file and
// settles it reads it. libheif, LibRaw, libjxl, libxml2 and librsvg are in modules loaded on
// first need.
// gdk-pixbuf's loaders are the last resort, for the formats no reader of ours knows (ICNS, ANI,
// QTIF and what other loaders are installed), which it reads at a few times the cost of a reader
// of ours (a loader made and fed for each file): its TIFF and WebP loaders read a whole file
// before they tell the size, its PNG loader the metadata before the image data, its XPM loader
// copies the file into a temporary one, its PNM and TGA loaders warn on standard error about
// files they read, and its ICO and BMP loaders believe the lengths that a damaged header
// claims (gigabytes).
constexpr std::array kFormats = {
    Format{.name = "HEIF",
           .recognises = ByHead<LooksLikeHeif>,
           .read = InModule<Module::kHeif>,
           .declined = Then::kNotAPicture,
           .module = Module::kHeif,
           .without_module = Then::kNotAPicture},
    // A raw camera file goes to LibRaw first (many are TIFF files whose first directory is a
    // small preview): a file that is surely raw is not read as TIFF, whose first directory is a
    // preview, not the picture; a plain TIFF can carry what only hints at a raw file (a reduced
    // copy first, further pictures), and is read as TIFF when LibRaw does not read it.
    Format{.name = kRaw,
           .recognises = HasRawMark<RawMark::kRaw>,
           .read = InModule<Module::kRaw>,
           .module = Module::kRaw,
           .without_module = Then::kNotAPicture},
    Format{.name = kRaw,
           .recognises = HasRawMark<RawMark::kAlsoPlainTiff>,
           .read = InModule<Module::kRaw>,
           .module = Module::kRaw,
           .only_a_size_settles = true},
    Format{.name = "BigTIFF", .recognises = ByHead<StartsLikeBigTiff>, .read = Ours<ReadTiff>},
    Format{.name = "TIFF", .recognises = ByHead<StartsLikeTiff>, .read = Ours<ReadTiff>},
    Format{.name = "JPEG", .recognises = ByHead<StartsLikeJpeg>, .read = Ours<ReadJpeg>},
    Format{.name = "PNG", .recognises = ByHead<StartsLikePng>, .read = Ours<ReadPng>},
    Format{.name = "WebP", .recognises = ByHead<StartsLikeWebp>, .read = Ours<ReadWebp>},
    Format{.name = "GIF", .recognises = ByHead<StartsLikeGif>, .read = Ours<ReadGif>},
    Format{.name = "BMP", .recognises = ByHead<StartsLikeBmp>, .read = Ours<ReadBmp>},
    Format{.name = "XPM", .recognises = ByHead<StartsLikeXpm>, .read = OursWithFileSize<ReadXpm>},
    Format{.name = "ICO", .recognises = ByHead<StartsLikeIco>, .read = OursWithFileSize<ReadIco>},
    Format{.name = "XCF", .recognises = ByHead<StartsLikeXcf>, .read = Ours<ReadXcf>},
    Format{.name = "PSB", .recognises = ByHead<StartsLikePsb>, .read = Ours<ReadPsd>},
    Format{.name = "PSD", .recognises = ByHead<StartsLikePsd>, .read = Ours<ReadPsd>},
    Format{.name = "Netpbm", .recognises = ByHead<StartsLikePnm>, .read = Ours<ReadPnm>},
    Format{.name = "XBM", .recognises = ByHead<StartsLikeXbm>, .read = Ours<ReadXbm>},
    Format{.name = "JPEG XL",
           .recognises = ByHead<LooksLikeJxl>,
           .read = InModule<Module::kJxl>,
           .declined = Then::kDamagedHeader,
           .module = Module::kJxl,
           .without_module = Then::kNotAPicture},
    // SVG and SVGZ by their root element, which libxml2 reads in a module (ReadSvg, whose module
    // reads through the reader's ReadAt, not a file): gdk-pixbuf's loader reads a whole
    // document, and at another resolution than librsvg's renderer. What the root leaves to the
    // document (style sheets, the extent of what is drawn) librsvg works out in a module, or
    // else gdk-pixbuf's loader, which rounds it to the nearest pixel rather than up. Without
    // the root's module, librsvg's reads the drawing.
    Format{.name = kSvg,
           .recognises = ByHead<StartsLikeXml>,
           .read = [](const OpenFile& file) { return ReadSvg(file.read, false); }},
    Format{.name = kSvg,
           .recognises = ByHead<StartsLikeXml>,
           .read = InModule<Module::kSvg>,
           .module = Module::kSvg},
    Format{.name = "SVGZ",
           .recognises = ByHead<StartsLikeGzip>,
           .read = [](const OpenFile& file) { return ReadSvg(file.read, true); },
           .declined = Then::kSizeNeedsWholeFile},
    // TGA has no mark of its own at the start, so it comes after every format that has one.
    Format{.name = "TGA",
           .recognises =
               [](const OpenFile& file) { return LooksLikeTga(file.head, file.read, file.size); },
           .read = Ours<ReadTga>},
    Format{.name = "gdk-pixbuf",
           .recognises = [](const OpenFile&) { return true; },
           .read = [](const OpenFile& file) -> std::optional<SizeOrFailure> {
             return ReadWithLoader(file.read, file.size);
           }},
};

// What one row that recognises the file makes of it; none: the next row's turn.
std::optional<SizeOrFailure> ReadAs(const Format& format, const OpenFile& file) {
  if (format.module && !ModuleLoads(*format.module)) return Outcome(format.without_module);
  const std::optional<SizeOrFailure> result = format.read(file);
  if (!result) return Outcome(format.declined);
  const bool settled =
      std::holds_alternative<Size>(*result) || *result == SizeOrFailure(Failure::kUnreadable);
  if (format.only_a_size_settles && !settled) return std::nullopt;
  return result;
}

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
    if (std::optional<SizeOrFailure> result = ReadAs(format, file)) {
      return NamedFormat(std::move(*result), format.name);
    }
  }
  return Failure::kNotAPicture;
}

std::vector<std::string_view> FormatNames() {
  std::vector<std::string_view> names;
  for (const Format& format : kFormats) {
    if (std::find(names.begin(), names.end(), format.name) == names.end()) {
      names.push_back(format.name);
    }
  }
  return names;
}

}  // namespace picture

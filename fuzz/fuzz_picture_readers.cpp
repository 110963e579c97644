// Any bytes through every header reader of ours, as the structure they read: each must stay
// within the bytes, take bounded time, and give a size that an int holds and an orientation
// from 1 to 8. The SVG root reader takes them as a document (libxml2 reads it), and the SVG size
// as the root's attributes and as a style sheet.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <variant>

#include "picture/header_readers.h"
#include "picture/svg_root.h"
#include "picture/svg_size.h"
#include "picture/tiff_directory.h"

namespace {

void RequireSane(const picture::SizeOrFailure& result) {
  if (const auto* size = std::get_if<picture::Size>(&result)) {
    if (size->width <= 0 || size->height <= 0) std::abort();
  }
}

void RequireOrientation(int orientation) {
  if (orientation < 1 || orientation > 8) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const picture::ReadAt read = picture::OverBytes(bytes);
  if (const auto fields = picture::ReadFirstDirectory(read))
    RequireOrientation(fields->orientation);
  RequireOrientation(picture::ExifOrientation(read, 0, size));
  RequireSane(picture::ReadTiff(read));
  RequireSane(picture::ReadJpeg(read));
  RequireSane(picture::ReadPng(read));
  RequireSane(picture::ReadWebp(read));
  RequireSane(picture::ReadXpm(read, size));
  RequireSane(picture::ReadIco(read, size));
  RequireSane(picture::ReadGif(read));
  RequireSane(picture::ReadBmp(read));
  RequireSane(picture::ReadXcf(read));
  RequireSane(picture::ReadPsd(read));
  RequireSane(picture::ReadTga(read));
  RequireSane(picture::ReadPnm(read));
  RequireSane(picture::ReadXbm(read));
  // What tells the formats apart, on the first bytes as the reading has them.
  const std::span<const std::uint8_t> head = bytes.first(std::min<std::size_t>(size, 4096));
  static_cast<void>(picture::StartsLikeIco(head) + picture::StartsLikeGif(head) +
                    picture::StartsLikeBmp(head) + picture::StartsLikeXcf(head) +
                    picture::StartsLikePsd(head) + picture::LooksLikeTga(head, read, size) +
                    picture::StartsLikePnm(head) + picture::StartsLikeXbm(head));
  // As a document, plain and compressed, and as the root's attributes apart by null bytes.
  for (const bool compressed : {false, true}) {
    RequireSane(picture::ReadSvgRoot(read, compressed).value_or(picture::Failure::kDamagedHeader));
  }
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> fields[5];
  for (std::optional<std::string_view>& field : fields) {
    if (rest.empty()) break;
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    if (end > 0) field = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const picture::SvgRoot root{.width = fields[0],
                              .height = fields[1],
                              .view_box = fields[2],
                              .font_size = fields[3],
                              .style = fields[4]};
  RequireSane(picture::SvgSize(root).value_or(picture::Failure::kDamagedHeader));
  static_cast<void>(picture::StyleSheetMaySize(rest, root));
  return 0;
}

// The HEIF and AVIF reader module: the primary picture's size from libheif, without decoding it.
// The handle's width and height already have the container's rotation and mirroring (irot,
// imir) applied; an EXIF orientation inside the file is not applied again, as viewers do not.
//
// libheif reads through our heif_reader, which answers libheif's question "can I read up to
// byte N?" and so bounds what libheif reads. On opening a file libheif reads the boxes of the
// header, then asks for the end of the image data box (mdat) to skip it (refusing that only ends
// its walk over the top-level boxes), then reads the primary picture's coded data and every
// metadata item (Exif, XMP) whole, each after asking for its last byte. A read that fails makes
// Debian's libheif abort, so every refusal goes through the size answer, never a failed read.
#include <libheif/heif.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "picture/reader_module.h"

namespace {

// All that libheif may read of one file, in bytes. Before each read libheif asks for the read's
// last byte N, and the read can start anywhere before N: a question is answered yes only while
// what was read so far and N together stay within the budget. Files up to half of this are
// always read; larger ones when what libheif needs lies early enough. What libheif keeps (the
// picture's coded data, the metadata) stays within this, well under the 64 MiB that reading a
// picture's size may cost. 50 megapixels coded as HEIC or AVIF take about 5 to 20 MB.
constexpr std::uint64_t kReadBudget = 40ull << 20;
// Large reads are done in pieces, so that an abandoned reading stops soon.
constexpr std::size_t kPieceBytes = 1 << 20;
// libheif reads a box's fields a few bytes at a time (a hundred reads for a small HEIC): smaller
// reads than this come from a piece of the file read ahead, one pread for the header boxes of
// most files.
constexpr std::size_t kReadAheadBytes = 64 * 1024;

struct Source {
  const QuillfenSizeRequest* request;
  std::int64_t position = 0;
  std::uint64_t read = 0;  // bytes that libheif has read
  bool refused_for_budget = false;
  bool failed = false;  // a read failed or was abandoned: what libheif got is not the file
  std::vector<std::uint8_t> ahead;  // the file's bytes from ahead_start on, read ahead
  std::uint64_t ahead_start = 0;

  bool Cancelled() const { return request->cancelled(request->cancelled_data) != 0; }
};

std::int64_t GetPosition(void* data) { return static_cast<Source*>(data)->position; }

// Reads the file at `position` into `into` with pread, in pieces; how many bytes it read (fewer
// where the file ends, fails or the reading is abandoned: then `failed` is set).
std::size_t ReadFile(Source& source, std::uint64_t position, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    if (source.Cancelled()) {
      source.failed = true;
      break;
    }
    const ssize_t got =
        pread(source.request->fd, into.data() + done, std::min(into.size() - done, kPieceBytes),
              static_cast<off_t>(position + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Never fails: libheif has asked first, and a failure would abort it. What cannot be read is
// zeros, the reading is marked failed, and every later question is refused.
int Read(void* into, std::size_t size, void* data) {
  auto* source = static_cast<Source*>(data);
  const std::span<std::uint8_t> bytes(static_cast<std::uint8_t*>(into), size);
  const auto position = static_cast<std::uint64_t>(source->position);
  std::size_t done = 0;
  while (done < size && !source->failed) {
    const std::uint64_t at = position + done;
    if (at >= source->ahead_start && at - source->ahead_start < source->ahead.size()) {
      const std::size_t offset = at - source->ahead_start;
      const std::size_t count = std::min(size - done, source->ahead.size() - offset);
      std::memcpy(bytes.data() + done, source->ahead.data() + offset, count);
      done += count;
    } else if (size - done >= kReadAheadBytes) {
      const std::size_t got = ReadFile(*source, at, bytes.subspan(done));
      done += got;
      if (done < size) source->failed = true;
    } else {
      const std::uint64_t file_size = source->request->file_size;
      source->ahead.resize(at < file_size ? std::min<std::uint64_t>(kReadAheadBytes, file_size - at)
                                          : 0);
      source->ahead.resize(ReadFile(*source, at, source->ahead));
      source->ahead_start = at;
      if (source->ahead.empty()) source->failed = true;
    }
  }
  // libheif also asks for reads of nothing, into no buffer.
  if (done < size) std::memset(bytes.data() + done, 0, size - done);
  source->position += static_cast<std::int64_t>(size);
  source->read += size;
  return 0;
}

int Seek(std::int64_t position, void* data) {
  static_cast<Source*>(data)->position = position;
  return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t target, void* data) {
  auto* source = static_cast<Source*>(data);
  if (source->failed || source->Cancelled()) {
    source->failed = true;
    return heif_reader_grow_status_size_beyond_eof;
  }
  if (target < 0 || static_cast<std::uint64_t>(target) > source->request->file_size) {
    return heif_reader_grow_status_size_beyond_eof;
  }
  if (source->read + static_cast<std::uint64_t>(target) > kReadBudget) {
    source->refused_for_budget = true;
    return heif_reader_grow_status_size_beyond_eof;
  }
  return heif_reader_grow_status_size_reached;
}

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int quillfen_read_size(
    const QuillfenSizeRequest* request, int* width, int* height) {
  heif_reader reader{};
  reader.reader_api_version = 1;
  reader.get_position = GetPosition;
  reader.read = Read;
  reader.seek = Seek;
  reader.wait_for_file_size = WaitForFileSize;
  Source source{.request = request};

  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) return kQuillfenUnreadable;
  const heif_error opened = heif_context_read_from_reader(context.get(), &reader, &source, nullptr);
  if (source.failed) return kQuillfenUnreadable;
  if (opened.code != heif_error_Ok) {
    if (source.refused_for_budget) return kQuillfenTooLarge;
    return opened.code == heif_error_Unsupported_filetype ? kQuillfenNotThisFormat
                                                          : kQuillfenDamaged;
  }
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) {
    return kQuillfenDamaged;
  }
  const std::unique_ptr<heif_image_handle, HandleRelease> owned(primary);
  *width = heif_image_handle_get_width(primary);
  *height = heif_image_handle_get_height(primary);
  return *width > 0 && *height > 0 ? kQuillfenSized : kQuillfenDamaged;
}

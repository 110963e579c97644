// The JPEG XL reader module: the picture's size from libjxl's basic information, the first thing
// its decoder tells, without decoding any pixels. libjxl gives the stored width and height and
// the orientation to show them in; orientations 5 to 8 turn the picture by a quarter.
//
// The decoder is fed the file in pieces until it has the basic information. It keeps what it has
// not used yet, which we give it again with the next piece: the header of a bare codestream is
// in its first bytes, a container's after the boxes before the codestream (Exif, XMP), which
// the decoder passes over as they come. What is read in all stays within a budget.
#include <jxl/decode.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>  // see StandardErrorKept
#include <memory>
#include <mutex>
#include <vector>

#include "picture/reader_module.h"

namespace {

// All that is read of one file: boxes before the codestream larger than this leave the size
// unknown, as reading them would take too long.
constexpr std::uint64_t kReadBudget = 16ull << 20;
constexpr std::size_t kPieceBytes = 64 * 1024;
// What the decoder may leave unused between pieces: a header that does not fit is damaged.
constexpr std::size_t kMostKept = 1 << 20;

struct DecoderDestroy {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

// libjxl, as Debian builds it, writes why a file fails on the C library's standard error
// stream. While a file is read here, that stream (the process's one) is a buffer of ours, and
// what libjxl wrote is then said through the request: so readings of JPEG XL files take turns.
// Nothing else of the program writes through that stream while pictures are read (its lines go
// to the descriptor). C++'s standard streams take the C library's stream as it is when they are
// first made, which may be when a library of another reader module is loaded on another thread:
// including <iostream> here makes them when this module is loaded, before it ever swaps the
// stream, so that std::cerr never holds the buffer (flushed at exit after it is gone).
class StandardErrorKept {
 public:
  explicit StandardErrorKept(const QuillfenSizeRequest& request)
      : request_(request), lock_(turns_), kept_(open_memstream(&text_, &size_)) {
    if (kept_ != nullptr) {
      saved_ = stderr;
      stderr = kept_;
    }
  }
  ~StandardErrorKept() {
    if (kept_ == nullptr) return;
    stderr = saved_;
    std::fclose(kept_);
    // The first line, if any.
    if (size_ > 0 && request_.say != nullptr) {
      text_[std::strcspn(text_, "\n")] = '\0';
      request_.say("libjxl", text_);
    }
    std::free(text_);
  }
  StandardErrorKept(const StandardErrorKept&) = delete;
  StandardErrorKept& operator=(const StandardErrorKept&) = delete;

 private:
  static inline std::mutex turns_;
  const QuillfenSizeRequest& request_;
  std::lock_guard<std::mutex> lock_;
  char* text_ = nullptr;
  std::size_t size_ = 0;
  FILE* kept_;
  FILE* saved_ = nullptr;
};

int ReadSize(const QuillfenSizeRequest* request, int* width, int* height);

}  // namespace

extern "C" __attribute__((visibility("default"))) int quillfen_read_size(
    const QuillfenSizeRequest* request, int* width, int* height) {
  const StandardErrorKept kept(*request);
  return ReadSize(request, width, height);
}

namespace {

int ReadSize(const QuillfenSizeRequest* request, int* width, int* height) {
  const std::unique_ptr<JxlDecoder, DecoderDestroy> decoder(JxlDecoderCreate(nullptr));
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS) {
    return kQuillfenUnreadable;
  }
  std::vector<std::uint8_t> bytes;  // what the decoder has not used yet, then the next piece
  std::uint64_t offset = 0;         // of the next piece in the file
  for (;;) {
    if (request->cancelled(request->cancelled_data) != 0) return kQuillfenUnreadable;
    if (offset >= request->file_size) return kQuillfenDamaged;  // the file ends first
    if (offset >= kReadBudget) return kQuillfenTooLarge;
    if (bytes.size() > kMostKept) return kQuillfenDamaged;
    const std::size_t kept = bytes.size();
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, request->file_size - offset));
    bytes.resize(kept + wanted);
    std::size_t got = 0;
    while (got < wanted) {
      const ssize_t now = pread(request->fd, bytes.data() + kept + got, wanted - got,
                                static_cast<off_t>(offset + got));
      if (now < 0 && errno == EINTR) continue;
      if (now <= 0) return kQuillfenUnreadable;
      got += static_cast<std::size_t>(now);
    }
    offset += got;
    if (JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
      return kQuillfenUnreadable;
    }
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    const std::size_t unused = JxlDecoderReleaseInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info;
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return kQuillfenDamaged;
      const bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
      const std::uint32_t shown_width = turned ? info.ysize : info.xsize;
      const std::uint32_t shown_height = turned ? info.xsize : info.ysize;
      if (shown_width == 0 || shown_height == 0 || shown_width > 0x7FFFFFFF ||
          shown_height > 0x7FFFFFFF) {
        return kQuillfenDamaged;
      }
      *width = static_cast<int>(shown_width);
      *height = static_cast<int>(shown_height);
      return kQuillfenSized;
    }
    // The input is never closed: libjxl would then write its complaint on standard error. A file
    // that ends first is found above.
    if (status != JXL_DEC_NEED_MORE_INPUT) {
      // The decoder fails on what is not JPEG XL; its first bytes said it was.
      return kQuillfenDamaged;
    }
    bytes.erase(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(unused));
  }
}

}  // namespace

// The raw camera file reader module: the size of the picture that LibRaw develops from the raw
// data, as a person sees it (orientation applied), never the size of a preview the file carries.
// It is LibRaw's output size after adjust_sizes_info_only(), what `raw-identify -s` prints.
// LibRaw reads the file through our stream, which keeps a budget of bytes and stops once the
// reading is abandoned.
#include <libraw/libraw.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "picture/reader_module.h"

namespace {

// LibRaw's own handlers write to standard error; a corrupt file is answered as such instead.
void IgnoreMemoryError(void*, const char*, const char*) {}
void IgnoreDataError(void*, const char*, const int) {}

// What LibRaw may read of one file to identify it: its directories, maker notes and tables.
// Identifying reads far less (the raw data and the previews are only skipped); the budget only
// stops a file whose header points LibRaw at ever more bytes.
constexpr std::uint64_t kReadBudget = 16ull << 20;

class BoundedStream : public LibRaw_abstract_datastream {
 public:
  explicit BoundedStream(const QuillfenSizeRequest& request)
      : request_(request), size_(static_cast<INT64>(request.file_size)) {}

  bool over_budget() const { return over_budget_; }
  bool abandoned() const { return abandoned_; }
  bool failed() const { return failed_; }

  int valid() override { return 1; }

  int read(void* into, size_t size, size_t count) override {
    if (size == 0 || count == 0) return 0;
    const size_t wanted = std::min(count, static_cast<size_t>(size_ - position_) / size);
    const size_t got = Fill(static_cast<unsigned char*>(into), wanted * size);
    return static_cast<int>(got / size);
  }

  int seek(INT64 offset, int whence) override {
    INT64 base = 0;
    switch (whence) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        base = position_;
        break;
      case SEEK_END:
        base = size_;
        break;
      default:
        return -1;
    }
    if (offset > size_ - base) offset = size_ - base;  // no further than the end
    position_ = std::max<INT64>(0, base + offset);
    return 0;
  }

  INT64 tell() override { return position_; }
  INT64 size() override { return size_; }

  int get_char() override {
    unsigned char c;
    return Fill(&c, 1) == 1 ? c : -1;
  }

  // A line, as fgets reads one.
  char* gets(char* into, int size) override {
    if (size <= 0) return nullptr;
    int at = 0;
    while (at < size - 1) {
      const int c = get_char();
      if (c < 0) break;
      into[at++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    into[at] = '\0';
    return at > 0 ? into : nullptr;
  }

  // One number, as fscanf reads it: blanks, then the number's text up to the next blank.
  int scanf_one(const char* format, void* value) override {
    char text[32] = {};
    int c = get_char();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = get_char();
    std::size_t at = 0;
    while (c >= 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0' &&
           at < sizeof text - 1) {
      text[at++] = static_cast<char>(c);
      c = get_char();
    }
    return at > 0 ? std::sscanf(text, format, value) : EOF;
  }

  int eof() override { return position_ >= size_; }
  void* make_jas_stream() override { return nullptr; }

 private:
  // Reads at the position and moves past what it read. Throws as LibRaw's own stream does when
  // the budget is spent or the reading was abandoned: LibRaw then stops and frees what it holds.
  size_t Fill(unsigned char* into, size_t bytes) {
    if (request_.cancelled(request_.cancelled_data) != 0) {
      abandoned_ = true;
      throw LIBRAW_EXCEPTION_CANCELLED_BY_CALLBACK;
    }
    if (bytes > kReadBudget - read_) {
      over_budget_ = true;
      throw LIBRAW_EXCEPTION_IO_EOF;
    }
    size_t done = 0;
    while (done < bytes) {
      const ssize_t got = pread(request_.fd, into + done, bytes - done,
                                static_cast<off_t>(position_) + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed_ = true;
        throw LIBRAW_EXCEPTION_IO_EOF;
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    position_ += static_cast<INT64>(done);
    read_ += done;
    return done;
  }

  const QuillfenSizeRequest& request_;
  const INT64 size_;
  INT64 position_ = 0;
  std::uint64_t read_ = 0;
  bool over_budget_ = false;
  bool abandoned_ = false;
  bool failed_ = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int quillfen_read_size(
    const QuillfenSizeRequest* request, int* width, int* height) {
  // LibRaw's object is large (its tables and options): on the heap, not on a worker's stack.
  const auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  raw->set_memerror_handler(IgnoreMemoryError, nullptr);
  raw->set_dataerror_handler(IgnoreDataError, nullptr);
  BoundedStream stream(*request);
  const int opened = raw->open_datastream(&stream);
  if (stream.abandoned() || stream.failed()) return kQuillfenUnreadable;
  if (stream.over_budget()) return kQuillfenTooLarge;
  if (opened == LIBRAW_FILE_UNSUPPORTED) return kQuillfenNotThisFormat;
  if (opened != LIBRAW_SUCCESS || raw->adjust_sizes_info_only() != LIBRAW_SUCCESS) {
    return kQuillfenDamaged;
  }
  *width = raw->imgdata.sizes.iwidth;
  *height = raw->imgdata.sizes.iheight;
  return *width > 0 && *height > 0 ? kQuillfenSized : kQuillfenDamaged;
}

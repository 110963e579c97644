// What the program and its reader modules (HEIF, raw, JPEG XL, SVG) agree on. Each module is a
// shared object, loaded on first use, that exports one C function of type QuillfenReadSize under
// the name "quillfen_read_size"; the SVG root module one of type QuillfenReadSvgRoot under the
// name "quillfen_read_svg_root". C types only: the module and the program need not share a C++
// library.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

struct QuillfenSizeRequest {
  int fd;              // an open regular file, read with pread only (its offset is not moved)
  uint64_t file_size;  // its size in bytes
  // Nonzero once the reading is abandoned; the module then stops as soon as it can.
  int (*cancelled)(void* data);
  void* cancelled_data;
  // What the module's library says about the file (a line of text), for the program to keep
  // with the reading rather than on standard error.
  void (*say)(const char* library, const char* message);
};

enum QuillfenSizeAnswer {
  kQuillfenSized = 0,          // width and height are set, as the picture is shown
  kQuillfenNotThisFormat = 1,  // the module's library does not know the file
  kQuillfenDamaged = 2,        // its format, but the headers break before they give the size
  kQuillfenTooLarge = 3,       // the size is there, but more would have to be read than allowed
  kQuillfenUnreadable = 4,     // reading failed, or was abandoned
};

// Returns a QuillfenSizeAnswer.
typedef int QuillfenReadSize(const QuillfenSizeRequest* request, int* width, int* height);

#define QUILLFEN_READ_SIZE_SYMBOL "quillfen_read_size"

// An SVG or SVGZ document, for its root element to be read, through the program's own reading.
struct QuillfenSvgRootRequest {
  // Puts up to `size` bytes from `offset` in `into` and returns how many: fewer only at the end
  // of the file, none once the reading is abandoned.
  size_t (*read)(void* data, uint64_t offset, uint8_t* into, size_t size);
  void* read_data;
  int compressed;  // nonzero for SVGZ: the document inflated from a gzip stream
};

enum QuillfenSvgRootAnswer {
  kQuillfenSvgSized = 0,     // width and height are set
  kQuillfenSvgLeftOpen = 1,  // an SVG drawing whose size only the whole document tells
  kQuillfenSvgNotSvg = 2,    // a document whose root is not an SVG element, or not XML
  kQuillfenSvgDamaged = 3,   // the document breaks before its root's size
  kQuillfenSvgTooLarge = 4,  // the root comes after more than may be read
};

// Returns a QuillfenSvgRootAnswer.
typedef int QuillfenReadSvgRoot(const QuillfenSvgRootRequest* request, int* width, int* height);

#define QUILLFEN_READ_SVG_ROOT_SYMBOL "quillfen_read_svg_root"

}  // extern "C"

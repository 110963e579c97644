// Which reader reads a file: one table, in formats.cpp, from a file's first bytes to its reader,
// with what it comes to when the reader declines the file or its module is missing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "picture/bytes.h"
#include "picture/picture_size.h"

namespace picture {

// An open regular file, as the readers are given it.
struct OpenFile {
  int fd;                              // read with pread only
  std::uint64_t size;                  // in bytes
  std::span<const std::uint8_t> head;  // its first bytes, up to 4 KiB
  const ReadAt& read;                  // reads it, and stops answering once cancelled
  GCancellable* cancellable;
};

// The size, from the first reader in the table that recognises the file and does not decline it.
SizeOrFailure ReadByFormat(const OpenFile& file);

// The formats as records name them, in the table's order. The last, "gdk-pixbuf", stands for
// whatever the installed GdkPixbuf loaders read; a record read by one names the loader's format.
std::vector<std::string_view> FormatNames();

// A size that says which format it was read in: `name`, unless a reader named it already (the
// last resort, gdk-pixbuf's loaders, names the loader's format). `name` is kept by the caller.
SizeOrFailure NamedFormat(SizeOrFailure result, std::string_view name);

}  // namespace picture

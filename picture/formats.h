// Which reader reads a file: one table, in formats.cpp, from a file's first bytes to its reader,
// with what happens when a reader declines the file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/picture_size.h"
#include "picture/tiff_directory.h"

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

// A size that says which format it was read in: `name`, unless a reader named it already (the
// last resort, gdk-pixbuf's loaders, names the loader's format). `name` is kept by the caller.
SizeOrFailure NamedFormat(SizeOrFailure result, std::string_view name);

// Any format that gdk-pixbuf's loaders know, given at most the first 256 KiB of the file.
SizeOrFailure ReadWithLoader(const ReadAt& read, std::uint64_t file_size);

}  // namespace picture

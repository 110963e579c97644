// Which reader reads a file: one table, in formats.cpp, from a file's first bytes to its reader,
// with what happens when a reader declines the file.
#pragma once

#include <cstdint>
#include <span>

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

// Any format that gdk-pixbuf's loaders know, given at most the first 256 KiB of the file.
SizeOrFailure ReadWithLoader(const ReadAt& read, std::uint64_t file_size);

}  // namespace picture

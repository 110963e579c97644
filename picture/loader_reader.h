// The last resort: any format that the installed gdk-pixbuf loaders know.
#pragma once

#include <cstdint>

#include "picture/bytes.h"
#include "picture/picture_size.h"

namespace picture {

// The size that a gdk-pixbuf loader tells, given at most the first 256 KiB of the file
// (`file_size` bytes), which it stops reading once it knows the size; the size names the loader's
// format.
SizeOrFailure ReadWithLoader(const ReadAt& read, std::uint64_t file_size);

}  // namespace picture

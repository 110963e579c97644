// Any bytes as a picture file (in memory, named by /proc/self/fd), through ReadSize: our readers
// and gdk-pixbuf's loaders, within the reading's bounds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "picture/picture_size.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int file = memfd_create("picture", MFD_CLOEXEC);
  if (file < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(file, data + done, size - done);
    if (wrote <= 0) std::abort();
    done += static_cast<std::size_t>(wrote);
  }
  const picture::Location location{.path = "/proc/self/fd/" + std::to_string(file),
                                   .shown_name = "picture"};
  const picture::SizeOrFailure result = picture::ReadSize(location);
  if (const auto* shown = std::get_if<picture::Size>(&result)) {
    if (shown->width <= 0 || shown->height <= 0) std::abort();
  } else if (std::get<picture::Failure>(result) == picture::Failure::kNotAFile ||
             std::get<picture::Failure>(result) == picture::Failure::kNoSuchFile) {
    std::abort();  // the file is there, and regular
  }
  close(file);
  return 0;
}

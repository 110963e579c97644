// The test pictures (tests/pictures/make_pictures.sh makes them in the folder that
// QUILLFEN_PICTURES names) and how the tests print what a reading gave.
#pragma once

#include <cstdlib>
#include <string>
#include <variant>

#include "picture/picture_size.h"

namespace quillfen_test {

// The pictures' folder, or "" where QUILLFEN_PICTURES is not set.
inline std::string PicturesFolder() {
  const char* folder = std::getenv("QUILLFEN_PICTURES");
  return folder != nullptr ? folder : "";
}

// "640x480", or "failure N" with the failure's number.
inline std::string Describe(const picture::SizeOrFailure& result) {
  if (const picture::Size* size = std::get_if<picture::Size>(&result)) {
    return std::to_string(size->width) + "x" + std::to_string(size->height);
  }
  return "failure " + std::to_string(static_cast<int>(std::get<picture::Failure>(result)));
}

}  // namespace quillfen_test

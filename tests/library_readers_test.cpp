// HEIF, AVIF and raw camera files, read by the modules over libheif and LibRaw, on the files that
// tests/write_picture.cpp wrote into QUILLFEN_PICTURES.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "picture/picture_size.h"

namespace quillfen_test {
namespace {

using picture::Failure;
using picture::Size;
using picture::SizeOrFailure;

std::string Pictures() {
  const char* folder = std::getenv("QUILLFEN_PICTURES");
  return folder != nullptr ? folder : "";
}

std::string PathOf(const std::string& name) { return Pictures() + "/" + name; }

std::string Describe(const SizeOrFailure& result) {
  if (const Size* size = std::get_if<Size>(&result)) {
    return std::to_string(size->width) + "x" + std::to_string(size->height);
  }
  return "failure " + std::to_string(static_cast<int>(std::get<Failure>(result)));
}

SizeOrFailure Read(const std::string& name, GCancellable* cancellable = nullptr) {
  return picture::ReadSize(picture::LocationOfArgument(PathOf(name)), cancellable);
}

struct Case {
  const char* name;
  SizeOrFailure expected;
  const char* why;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LibraryRead : public ::testing::TestWithParam<Case> {};

TEST_P(LibraryRead, GivesTheSizeAsShown) {
  ASSERT_FALSE(Pictures().empty()) << "QUILLFEN_PICTURES is not set";
  EXPECT_EQ(Describe(Read(GetParam().name)), Describe(GetParam().expected)) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    HeifAndRaw, LibraryRead,
    ::testing::Values(
        Case{"stored-64x48.heic", Size{64, 48}, "as stored"},
        Case{"irot-6.heic", Size{48, 64}, "the container turns it a quarter"},
        Case{"exif-6.heic", Size{64, 48}, "an EXIF orientation in a HEIF is not applied"},
        Case{"irot-6-exif-6.heic", Size{48, 64}, "turned once, by the container, not twice"},
        Case{"stored-64x48.avif", Size{64, 48}, "as stored"},
        Case{"irot-8.avif", Size{48, 64}, "the container turns it a quarter"},
        Case{"truncated.heic", Failure::kDamagedHeader, "cut short in its header"},
        Case{"preview-first.dng", Size{96, 64}, "the raw picture's size, not the preview's 32x24"},
        Case{"preview-first-orientation-6.dng", Size{64, 96}, "the raw picture, turned"},
        Case{"truncated.dng", Failure::kDamagedHeader, "its raw directory is cut off"}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) {
        if (!g_ascii_isalnum(c)) c = '_';
      }
      return name;
    });

// LibRaw's own tool says what size LibRaw develops; what the program shows is that.
TEST(RawRead, AgreesWithLibRawsOwnIdentification) {
  for (const char* name : {"preview-first.dng", "preview-first-orientation-6.dng"}) {
    const std::string command = "raw-identify -v '" + PathOf(name) + "'";
    const std::unique_ptr<FILE, decltype(&pclose)> identify(popen(command.c_str(), "r"), &pclose);
    ASSERT_NE(identify, nullptr);
    std::string reference;
    char line[512];
    int width = 0;
    int height = 0;
    while (std::fgets(line, sizeof line, identify.get()) != nullptr) {
      if (std::sscanf(line, "Output size: %d x %d", &width, &height) == 2) {
        reference = std::to_string(width) + "x" + std::to_string(height);
      }
    }
    ASSERT_FALSE(reference.empty()) << command << " printed no output size";
    EXPECT_EQ(Describe(Read(name)), reference) << name;
  }
}

long PeakKibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The EXIF item claims 512 MiB (the file has a hole there): libheif would read it whole, but the
// reader answers that so much is not there.
TEST(HeifRead, AnItemTooLargeToReadIsRefusedWithinBounds) {
  const long before = PeakKibibytes();
  EXPECT_EQ(Describe(Read("huge-exif.heic")), Describe(Failure::kSizeNeedsWholeFile));
  EXPECT_LT(PeakKibibytes() - before, 64 * 1024) << "KiB of peak memory more";
}

TEST(LibraryRead, StopsWhenCancelled) {
  GCancellable* cancellable = g_cancellable_new();
  g_cancellable_cancel(cancellable);
  for (const char* name : {"stored-64x48.heic", "stored-64x48.avif", "preview-first.dng"}) {
    EXPECT_EQ(Describe(Read(name, cancellable)), Describe(Failure::kUnreadable)) << name;
  }
  g_object_unref(cancellable);
}

}  // namespace
}  // namespace quillfen_test

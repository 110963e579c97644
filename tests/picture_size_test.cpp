// The size of each picture that tests/pictures/make_pictures.sh writes, as the program reads it;
// QUILLFEN_PICTURES names the folder.
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "picture/library_messages.h"
#include "picture/open_file.h"
#include "picture/picture_size.h"
#include "tests/without_file_rights.h"

namespace quillfen_test {
namespace {

using picture::Failure;
using picture::Location;
using picture::Size;
using picture::SizeOrFailure;

// Every reading here runs with GLib's criticals fatal, as under G_DEBUG=fatal-criticals: a misuse
// of GLib's calls ends the test.
class CriticalsAreFatal : public ::testing::Environment {
 public:
  void SetUp() override {
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL));
    // As the terminal mode has it: what a reading's libraries log is kept with the reading.
    g_log_set_writer_func(picture::WriteUnlessKept, nullptr, nullptr);
  }
};
::testing::Environment* const kCriticalsAreFatal =
    ::testing::AddGlobalTestEnvironment(new CriticalsAreFatal);

std::string Pictures() {
  const char* folder = std::getenv("QUILLFEN_PICTURES");
  return folder != nullptr ? folder : "";
}

Location Local(const std::string& name) {
  return picture::LocationOfArgument(Pictures() + "/" + name);
}

struct Case {
  const char* name;
  SizeOrFailure expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Describe(const SizeOrFailure& result) {
  if (const Size* size = std::get_if<Size>(&result)) {
    return std::to_string(size->width) + "x" + std::to_string(size->height);
  }
  return "failure " + std::to_string(static_cast<int>(std::get<Failure>(result)));
}

class PictureFile : public ::testing::TestWithParam<Case> {};

TEST_P(PictureFile, GivesItsSizeAsShownOrWhyNot) {
  ASSERT_FALSE(Pictures().empty()) << "QUILLFEN_PICTURES is not set";
  EXPECT_EQ(Describe(picture::ReadSize(Local(GetParam().name))), Describe(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureFile,
    ::testing::Values(
        Case{"stored-400x100.jpg", Size{400, 100}},  // no EXIF block
        Case{"orientation-1.jpg", Size{400, 100}}, Case{"orientation-3.jpg", Size{400, 100}},
        Case{"orientation-5.jpg", Size{100, 400}}, Case{"orientation-6.jpg", Size{100, 400}},
        Case{"orientation-7.jpg", Size{100, 400}}, Case{"orientation-8.jpg", Size{100, 400}},
        Case{"phone.jpg", Size{3024, 4032}}, Case{"picture.png", Size{300, 200}},
        Case{"orientation-6.png", Size{200, 300}}, Case{"little-endian.tif", Size{320, 240}},
        Case{"big-endian-orientation-6.tif", Size{240, 320}}, Case{"picture.gif", Size{64, 48}},
        Case{"picture.bmp", Size{64, 48}}, Case{"orientation-6-after-pixels.png", Size{100, 400}},
        // A side that a GIF's screen leaves at 0 is the first picture's; bitmaps stored
        // top-down, with OS/2 headers, and damaged ones.
        Case{"zero-screen-width.gif", Size{64, 30}},
        Case{"no-picture.gif", Failure::kDamagedHeader}, Case{"top-down.bmp", Size{64, 48}},
        Case{"os2.bmp", Size{64, 48}}, Case{"short-header.bmp", Size{64, 48}},
        Case{"odd-bits.bmp", Failure::kDamagedHeader},
        Case{"truncated.bmp", Failure::kDamagedHeader}, Case{"long-comment.png", Size{300, 200}},
        Case{"orientation-6.webp", Size{100, 400}}, Case{"lossy.webp", Size{300, 200}},
        Case{"lossless.webp", Size{300, 200}}, Case{"truncated.webp", Failure::kDamagedHeader},
        Case{"picture.xpm", Size{30, 20}}, Case{"picture-xpm2.xpm", Size{2, 3}},
        Case{"small.xpm", Size{2, 2}}, Case{"not-numbers.xpm", Failure::kDamagedHeader},
        Case{"too-few-values.xpm", Failure::kDamagedHeader},
        Case{"huge-claim.xpm", Failure::kDamagedHeader},
        Case{"too-long-number.xpm", Failure::kDamagedHeader}, Case{"picture.svg", Size{70, 50}},
        Case{"picture.svgz", Size{70, 50}}, Case{"large-sized.svg", Size{70, 50}},
        Case{"large.svg", Failure::kSizeNeedsWholeFile},
        Case{"name with spaces \xff\xfe.jpg", Size{100, 400}},
        Case{"truncated.jpg", Failure::kDamagedHeader},
        Case{"truncated.png", Failure::kDamagedHeader},
        Case{"truncated.tif", Failure::kDamagedHeader}, Case{"text.jpg", Failure::kNotAPicture},
        Case{"empty.png", Failure::kNotAPicture}, Case{"folder.jpg", Failure::kNotAFile},
        Case{"pipe.jpg", Failure::kNotAFile}, Case{"device.jpg", Failure::kNotAFile},
        Case{"missing.jpg", Failure::kNoSuchFile},
        Case{"missing-folder/picture.png", Failure::kNoSuchFile},
        Case{"text.jpg/inside", Failure::kNoSuchFile},
        // Markers after stray bytes and after 1000 fill bytes, as libjpeg finds them.
        Case{"stray-bytes.jpg", Size{400, 100}}, Case{"fill-bytes.jpg", Size{400, 100}},
        // The largest entry, a PNG one too, by its own header.
        Case{"icon-png-largest.ico", Size{256, 256}}, Case{"icon-png-over-256.ico", Size{300, 200}},
        Case{"damaged-directory.ico", Failure::kDamagedHeader},
        // Hints of a raw file in a plain TIFF, with or without the raw module.
        Case{"reduced-copy-first.tif", Size{40, 30}}, Case{"sub-directories.tif", Size{40, 30}},
        Case{"picture.xcf", Size{70, 50}}, Case{"version-0.xcf", Size{70, 50}},
        Case{"truncated.xcf", Failure::kDamagedHeader}, Case{"picture.tga", Size{70, 50}},
        Case{"run-length.tga", Size{70, 50}}, Case{"truncated.tga", Size{200, 200}},
        Case{"plain.pbm", Size{70, 50}}, Case{"picture.pgm", Size{70, 50}},
        Case{"picture.ppm", Size{70, 50}}, Case{"picture.pam", Size{70, 50}},
        Case{"picture.pfm", Size{70, 50}}, Case{"comments.ppm", Size{70, 50}},
        Case{"zero-largest.ppm", Failure::kDamagedHeader},
        Case{"no-height.pam", Failure::kDamagedHeader}, Case{"picture.xbm", Size{20, 10}},
        Case{"comment-first.xbm", Size{20, 10}}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) {
        if (!g_ascii_isalnum(c)) c = '_';
      }
      return name;
    });

TEST(PictureFilePermission, AFileThatMayNotBeReadSaysSo) {
  ASSERT_FALSE(Pictures().empty()) << "QUILLFEN_PICTURES is not set";
  const WithoutOverridingFilePermissions reading_as_owner;
  EXPECT_EQ(Describe(picture::ReadSize(Local("unreadable.jpg"))), Describe(Failure::kNoPermission));
}

TEST(FirstPicture, IsTheFirstFileThatHoldsOneOrElseTheFirstFailure) {
  const std::vector<Location> some = {Local("text.jpg"), Local("missing.jpg"),
                                      Local("orientation-6.jpg"), Local("picture.png")};
  const picture::FirstPicture found = picture::ReadFirstPicture(some);
  EXPECT_EQ(found.index, 2u);
  EXPECT_EQ(Describe(found.result), "100x400");

  const std::vector<Location> none = {Local("missing.jpg"), Local("text.jpg")};
  const picture::FirstPicture failed = picture::ReadFirstPicture(none);
  EXPECT_EQ(failed.index, 0u);
  EXPECT_EQ(Describe(failed.result), Describe(Failure::kNoSuchFile));
}

// A loader that fails to close without saying why is not taken to have given a reason (GLib's
// criticals are fatal here).
TEST(PictureReading, ALoaderThatFailsWithoutAReasonGivesAFailure) {
  EXPECT_TRUE(std::holds_alternative<Failure>(picture::ReadSize(Local("header-only.avif"))));
}

// Where there is no /proc, a file is opened again by its name, and only when that name still
// names the file whose type was checked.
TEST(OpeningByName, OpensTheFileCheckedAndNoOtherPutInItsPlace) {
  std::string folder = std::filesystem::temp_directory_path() / "quillfen-open-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string name = folder + "/picture.png";
  const std::string other = folder + "/other.png";
  for (const std::string& path : {name, other}) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  struct stat checked {};
  ASSERT_EQ(stat(name.c_str(), &checked), 0);
  picture::Descriptor file;
  EXPECT_FALSE(picture::ReopenSameFile(AT_FDCWD, name.c_str(), true, checked, file).has_value());
  EXPECT_GE(file.get(), 0);

  ASSERT_EQ(std::rename(other.c_str(), name.c_str()), 0);
  picture::Descriptor swapped;
  EXPECT_EQ(picture::ReopenSameFile(AT_FDCWD, name.c_str(), true, checked, swapped),
            Failure::kUnreadable);
  EXPECT_LT(swapped.get(), 0);
  std::remove(name.c_str());
  rmdir(folder.c_str());
}

// What a library logs while a picture is read is kept by that reading, on its own thread (the
// terminal mode reads on several): the first message, on one line.
TEST(LibraryMessages, AreKeptByTheReadingOnTheSameThread) {
  std::array<std::string, 2> kept;
  std::array<std::thread, 2> readings;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    readings[i] = std::thread([i, &kept] {
      const picture::KeptLibraryMessages messages;
      g_log("GdkPixbuf", G_LOG_LEVEL_WARNING, "loader %zu\nfailed", i);
      g_log("GdkPixbuf", G_LOG_LEVEL_WARNING, "and again");
      kept[i] = messages.First();
    });
  }
  for (std::thread& reading : readings) reading.join();
  EXPECT_EQ(kept[0], "GdkPixbuf: loader 0 failed");
  EXPECT_EQ(kept[1], "GdkPixbuf: loader 1 failed");
}

TEST(PictureReading, StopsWhenCancelled) {
  GCancellable* cancellable = g_cancellable_new();
  g_cancellable_cancel(cancellable);
  EXPECT_EQ(Describe(picture::ReadSize(Local("picture.png"), cancellable)),
            Describe(Failure::kUnreadable));
  g_object_unref(cancellable);
}

}  // namespace
}  // namespace quillfen_test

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

#include "picture/header_readers.h"
#include "picture/library_messages.h"
#include "picture/open_file.h"
#include "picture/picture_size.h"
#include "tests/test_pictures.h"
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

Location Local(const std::string& name) {
  return picture::LocationOfArgument(PicturesFolder() + "/" + name);
}

struct Case {
  const char* name;
  SizeOrFailure expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PictureFile : public ::testing::TestWithParam<Case> {};

TEST_P(PictureFile, GivesItsSizeAsShownOrWhyNot) {
  ASSERT_FALSE(PicturesFolder().empty()) << "QUILLFEN_PICTURES is not set";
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
        Case{"picture.bmp", Size{64, 48}},
        // An eXIf after the image data is not read, as PNG's third edition says.
        Case{"orientation-6-after-pixels.png", Size{400, 100}},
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
        Case{"entry-past-end.ico", Size{16, 16}},
        // A chunk of odd length is padded: the EXIF chunk after it is found.
        Case{"odd-chunk-before-exif.webp", Size{100, 400}},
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
        Case{"comment-first.xbm", Size{20, 10}}, Case{"comment-after-kind.ppm", Size{64, 40}},
        Case{"long-comment.ppm", Size{64, 40}}, Case{"picture.psd", Size{64, 40}},
        Case{"picture.psb", Size{64, 40}}, Case{"cmyk.psd", Size{64, 40}},
        Case{"layered.psd", Size{64, 40}}, Case{"indexed.psd", Size{64, 40}},
        Case{"bigtiff-big-endian-orientation-6.tif", Size{40, 64}},
        Case{"bigtiff-little-endian-orientation-6.tif", Size{40, 64}},
        Case{"ios-cgbi.png", Size{64, 40}}, Case{"exif-after-frame.jpg", Size{100, 400}},
        Case{"comments-1100.jpg", Size{400, 100}}),
    [](const auto& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) {
        if (!g_ascii_isalnum(c)) c = '_';
      }
      return name;
    });

// What the formats' own tools say, where they are installed: exiftool's stored size turned by its
// orientation, or the first picture's size that `identify -ping` gives (which never turns it).
enum class Tool { kExiftool, kIdentify };

struct ToolCase {
  const char* name;
  Tool tool;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

// The tool's answer as Describe writes a size; empty when the tool is not there or refuses.
std::string ToolSays(const ToolCase& c) {
  const std::string path = PicturesFolder() + "/" + c.name;
  const std::string command =
      c.tool == Tool::kExiftool
          ? "exiftool -n -s3 -ImageWidth -ImageHeight -Orientation '" + path + "' 2>/dev/null"
          : "identify -ping -format '%w %h\\n' '" + path + "' 2>/dev/null";
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) return {};
  int width = 0;
  int height = 0;
  int orientation = 1;
  const int read = std::fscanf(output, "%d %d %d", &width, &height, &orientation);
  pclose(output);
  if (read < 2) return {};
  const bool turned = c.tool == Tool::kExiftool && orientation >= 5 && orientation <= 8;
  return turned ? Describe(Size{height, width}) : Describe(Size{width, height});
}

class PictureFileAgainstTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(PictureFileAgainstTool, GivesWhatTheToolSays) {
  ASSERT_FALSE(PicturesFolder().empty()) << "QUILLFEN_PICTURES is not set";
  const std::string reference = ToolSays(GetParam());
  if (reference.empty()) GTEST_SKIP() << "the tool is not installed or does not read the file";
  EXPECT_EQ(Describe(picture::ReadSize(Local(GetParam().name))), reference);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureFileAgainstTool,
    ::testing::Values(
        ToolCase{"picture.psd", Tool::kIdentify}, ToolCase{"picture.psb", Tool::kIdentify},
        ToolCase{"cmyk.psd", Tool::kIdentify}, ToolCase{"layered.psd", Tool::kIdentify},
        ToolCase{"indexed.psd", Tool::kExiftool}, ToolCase{"gimp.psd", Tool::kIdentify},
        ToolCase{"picture.psb", Tool::kExiftool},
        ToolCase{"bigtiff-big-endian-orientation-6.tif", Tool::kExiftool},
        ToolCase{"bigtiff-little-endian-orientation-6.tif", Tool::kExiftool},
        ToolCase{"ios-cgbi.png", Tool::kExiftool},
        ToolCase{"orientation-6-after-pixels.png", Tool::kIdentify},
        ToolCase{"exif-after-frame.jpg", Tool::kExiftool},
        ToolCase{"comments-1100.jpg", Tool::kIdentify},
        ToolCase{"odd-chunk-before-exif.webp", Tool::kExiftool},
        ToolCase{"comment-after-kind.ppm", Tool::kIdentify},
        ToolCase{"long-comment.ppm", Tool::kIdentify}),
    [](const auto& param_info) {
      std::string name =
          std::string(param_info.param.tool == Tool::kExiftool ? "exiftool_" : "identify_") +
          param_info.param.name;
      for (char& c : name) {
        if (!g_ascii_isalnum(c)) c = '_';
      }
      return name;
    });

// However many segments a JPEG holds before its frame header, the walk over them reads the file a
// bounded number of times. Here the file is comments of the largest length, 1000 times as many as
// the walk may read, each of which needs a read of its own.
TEST(JpegWalk, ReadsTheFileABoundedNumberOfTimes) {
  constexpr std::uint64_t kSegmentBytes = 2 + 0xFFFF;
  constexpr std::uint64_t kFileBytes = 2 + kSegmentBytes * picture::kJpegWalkReads * 1000;
  int reads = 0;
  const picture::ReadAt endless_comments = [&reads](std::uint64_t offset,
                                                    std::span<std::uint8_t> into) {
    ++reads;
    std::size_t count = 0;
    for (; count < into.size() && offset + count < kFileBytes; ++count) {
      const std::uint64_t at = offset + count;
      const std::uint64_t in_segment = at < 2 ? at : (at - 2) % kSegmentBytes;
      constexpr std::array<std::uint8_t, 4> kComment = {0xFF, 0xFE, 0xFF, 0xFF};
      into[count] = at < 2                         ? std::array<std::uint8_t, 2>{0xFF, 0xD8}[at]
                    : in_segment < kComment.size() ? kComment[in_segment]
                                                   : 'c';
    }
    return count;
  };
  EXPECT_EQ(Describe(picture::ReadJpeg(endless_comments)), Describe(Failure::kDamagedHeader));
  EXPECT_LE(reads, picture::kJpegWalkReads + 1);
}

TEST(PictureFilePermission, AFileThatMayNotBeReadSaysSo) {
  ASSERT_FALSE(PicturesFolder().empty()) << "QUILLFEN_PICTURES is not set";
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

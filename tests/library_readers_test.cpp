// HEIF, AVIF, raw camera and JPEG XL files, and SVG drawings, read by the modules over libheif,
// LibRaw, libjxl and librsvg, on the files that tests/write_picture.cpp and
// tests/pictures/make_pictures.sh wrote into QUILLFEN_PICTURES.
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "picture/picture_size.h"
#include "picture/reader_module.h"
#include "tests/test_pictures.h"

namespace quillfen_test {
namespace {

using picture::Failure;
using picture::Size;
using picture::SizeOrFailure;

std::string PathOf(const std::string& name) { return PicturesFolder() + "/" + name; }

SizeOrFailure Read(const std::string& name, GCancellable* cancellable = nullptr) {
  return picture::ReadSize(picture::LocationOfArgument(PathOf(name)), cancellable);
}

struct LibraryCase {
  const char* name;
  SizeOrFailure expected;
  const char* why;
};

void PrintTo(const LibraryCase& c, std::ostream* out) { *out << c.name; }

class LibraryRead : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryRead, GivesTheSizeAsShown) {
  ASSERT_FALSE(PicturesFolder().empty()) << "QUILLFEN_PICTURES is not set";
  EXPECT_EQ(Describe(Read(GetParam().name)), Describe(GetParam().expected)) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    HeifAndRaw, LibraryRead,
    ::testing::Values(
        LibraryCase{"stored-64x48.heic", Size{64, 48}, "as stored"},
        LibraryCase{"irot-6.heic", Size{48, 64}, "the container turns it a quarter"},
        LibraryCase{"exif-6.heic", Size{64, 48}, "an EXIF orientation in a HEIF is not applied"},
        LibraryCase{"irot-6-exif-6.heic", Size{48, 64}, "turned once, by the container, not twice"},
        LibraryCase{"stored-64x48.avif", Size{64, 48}, "as stored"},
        LibraryCase{"irot-8.avif", Size{48, 64}, "the container turns it a quarter"},
        LibraryCase{"truncated.heic", Failure::kDamagedHeader, "cut short in its header"},
        LibraryCase{"preview-first.dng", Size{96, 64},
                    "the raw picture's size, not the preview's 32x24"},
        LibraryCase{"preview-first-orientation-6.dng", Size{64, 96}, "the raw picture, turned"},
        LibraryCase{"truncated.dng", Failure::kDamagedHeader, "its raw directory is cut off"},
        LibraryCase{"stored-64x48.jxl", Size{64, 48}, "a bare codestream, as stored"},
        LibraryCase{"orientation-6.jxl", Size{48, 64}, "in its container, turned a quarter"},
        LibraryCase{"truncated.jxl", Failure::kDamagedHeader, "cut short in its header"},
        LibraryCase{"bad-fields.jxl", Failure::kDamagedHeader, "its header's fields out of range"}),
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

// The peak memory of a process of its own (this program again, told by
// QUILLFEN_MEASURED_READING which file to read) that reads one file, in KiB.
long PeakKibibytesOfReading(const std::string& name) {
  if (const char* measured = std::getenv("QUILLFEN_MEASURED_READING")) {
    Read(measured);
    return 0;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  const std::string filter = std::string("--gtest_filter=") + tests.current_test_suite()->name() +
                             "." + tests.current_test_info()->name();
  std::vector<std::string> words = {self, filter};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  std::vector<std::string> texts = {"QUILLFEN_MEASURED_READING=" + name};
  for (char** variable = environ; *variable != nullptr; ++variable) texts.emplace_back(*variable);
  std::vector<char*> environment;
  for (std::string& text : texts) environment.push_back(text.data());
  environment.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environment.data()) !=
      0) {
    ADD_FAILURE() << "cannot start " << arguments[0];
    return 0;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the reading of " << name << " in a process of its own failed";
  }
  return usage.ru_maxrss;
}

// The EXIF item claims 512 MiB (the file has a hole there): libheif would read it whole, but the
// reader answers that so much is not there. Its memory is measured in a process of its own,
// against one that reads a small HEIC, so that no other reading's peak hides it.
TEST(HeifRead, AnItemTooLargeToReadIsRefusedWithinBounds) {
#if QUILLFEN_UNDER_EMULATOR
  // The peak memory would be the emulator's more than the reading's.
  EXPECT_EQ(Describe(Read("huge-exif.heic")), Describe(Failure::kSizeNeedsWholeFile));
  return;
#endif
  const long huge = PeakKibibytesOfReading("huge-exif.heic");
  const long small = PeakKibibytesOfReading("stored-64x48.heic");
  if (std::getenv("QUILLFEN_MEASURED_READING") != nullptr) return;
  EXPECT_EQ(Describe(Read("huge-exif.heic")), Describe(Failure::kSizeNeedsWholeFile));
  EXPECT_LT(huge - small, 64 * 1024) << "KiB of peak memory more than for a small HEIC";
}

TEST(LibraryRead, StopsWhenCancelled) {
  GCancellable* cancellable = g_cancellable_new();
  g_cancellable_cancel(cancellable);
  for (const char* name :
       {"stored-64x48.heic", "stored-64x48.avif", "preview-first.dng", "stored-64x48.jxl"}) {
    EXPECT_EQ(Describe(Read(name, cancellable)), Describe(Failure::kUnreadable)) << name;
  }
  g_object_unref(cancellable);
}

// Each module itself, given a file, stops at the first question it asks whether the reading was
// abandoned once it was: the program checks for that before a module starts too, and would
// hide a module that never asks.
struct ModuleCase {
  const char* module;
  const char* picture;
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.module; }

class Module : public ::testing::TestWithParam<ModuleCase> {};

int CountedCancellation(void* data) {
  ++*static_cast<int*>(data);
  return 1;
}

TEST_P(Module, StopsWhenTheReadingIsCancelled) {
  const std::string path = std::string(QUILLFEN_MODULES) + "/" + GetParam().module;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto* read_size = reinterpret_cast<QuillfenReadSize*>(dlsym(module, QUILLFEN_READ_SIZE_SYMBOL));
  ASSERT_NE(read_size, nullptr);
  const int fd = open(PathOf(GetParam().picture).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat status {};
  ASSERT_EQ(fstat(fd, &status), 0);
  int questions = 0;
  const QuillfenSizeRequest request{.fd = fd,
                                    .file_size = static_cast<std::uint64_t>(status.st_size),
                                    .cancelled = CountedCancellation,
                                    .cancelled_data = &questions};
  int width = 0;
  int height = 0;
  EXPECT_EQ(read_size(&request, &width, &height), kQuillfenUnreadable);
  EXPECT_GT(questions, 0);
  close(fd);
  // Modules stay loaded in the program too: not closed here.
}

INSTANTIATE_TEST_SUITE_P(Each, Module,
                         ::testing::Values(ModuleCase{"quillfen-heif.so", "stored-64x48.heic"},
                                           ModuleCase{"quillfen-raw.so", "preview-first.dng"},
                                           ModuleCase{"quillfen-jxl.so", "stored-64x48.jxl"},
                                           ModuleCase{"quillfen-svg.so", "drawn-extent.svg"}),
                         [](const auto& param_info) {
                           std::string name = param_info.param.module;
                           for (char& c : name) {
                             if (!g_ascii_isalnum(c)) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace quillfen_test

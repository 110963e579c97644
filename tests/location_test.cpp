// Where a command-line argument or a dropped URI says a picture is: a file of this computer, a
// place elsewhere, or an address written wrongly. The files are made at test time in a folder
// of their own, which is the current folder while the tests run.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "picture/picture_size.h"

namespace quillfen_test {
namespace {

namespace fs = std::filesystem;
using picture::Failure;
using picture::Location;

enum class Kind { kLocal, kNotLocal, kMalformed };

struct Place {
  const char* given;
  Kind kind;
  // For a local file: the path expected, from the test's folder unless it begins with "/", and
  // the file that the path must reach there (nullptr when there is none).
  const char* path = nullptr;
  const char* reaches = nullptr;
};

void PrintTo(const Place& p, std::ostream* out) { *out << p.given; }

// img:1.png and the others in a folder of their own; lnk is a link to the folder real/sub, so
// that lnk/../f.png is real/f.png (and ./f.png does not exist).
class Places : public ::testing::TestWithParam<Place> {
 public:
  static void SetUpTestSuite() {
    char* made = g_dir_make_tmp("quillfen-location-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    folder_ = made;
    g_free(made);
    fs::create_directories(fs::path(folder_) / "real" / "sub");
    for (const char* name :
         {"img:1.png", "Photo-2024-06-01T12:30.jpg", "-x.png", "real/f.png", "http:"}) {
      std::ofstream(fs::path(folder_) / name) << "x";
    }
    fs::create_directory_symlink("real/sub", fs::path(folder_) / "lnk");
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  static void TearDownTestSuite() {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

 protected:
  static std::string Expected(const char* path) {
    return path[0] == '/' ? std::string(path) : folder_ + "/" + path;
  }

  // The location is what the case says, and reading it fails for the reason that goes with that.
  static void Check(const Location& location, const Place& place) {
    switch (place.kind) {
      case Kind::kLocal:
        EXPECT_EQ(location.path, Expected(place.path));
        EXPECT_FALSE(location.malformed);
        if (place.reaches != nullptr) {
          struct stat found {
          }, expected{};
          ASSERT_EQ(stat(location.path.c_str(), &found), 0) << location.path << " is not there";
          ASSERT_EQ(stat(Expected(place.reaches).c_str(), &expected), 0);
          EXPECT_EQ(found.st_ino, expected.st_ino) << location.path << " is another file";
        }
        break;
      case Kind::kNotLocal:
      case Kind::kMalformed: {
        const bool malformed = place.kind == Kind::kMalformed;
        EXPECT_EQ(location.path, "");
        EXPECT_EQ(location.malformed, malformed);
        EXPECT_EQ(location.shown_name, place.given);
        EXPECT_EQ(std::get<Failure>(picture::ReadSize(location)),
                  malformed ? Failure::kMalformedAddress : Failure::kNotLocal);
        break;
      }
    }
  }

  static std::string folder_;
  static fs::path previous_;
};

std::string Places::folder_;
fs::path Places::previous_;

std::string CaseName(const ::testing::TestParamInfo<Place>& info) {
  std::string name = std::to_string(info.index) + "_" + info.param.given;
  for (char& c : name) {
    if (!g_ascii_isalnum(c)) c = '_';
  }
  return name;
}

// Command-line arguments that name a file, or look like a URI and do not.
class ArgumentPlace : public Places {};

TEST_P(ArgumentPlace, IsTheFileItNamesElseWhatItSaysAsAUri) {
  Check(picture::LocationOfArgument(GetParam().given), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentPlace,
    ::testing::Values(
        // Existing files whose names would read as URIs of the schemes "img" and
        // "Photo-2024-06-01T12" (and "http:", a file with that name, too).
        Place{"img:1.png", Kind::kLocal, "img:1.png", "img:1.png"},
        Place{"Photo-2024-06-01T12:30.jpg", Kind::kLocal, "Photo-2024-06-01T12:30.jpg",
              "Photo-2024-06-01T12:30.jpg"},
        Place{"http:", Kind::kLocal, "http:", "http:"},
        Place{"-x.png", Kind::kLocal, "-x.png", "-x.png"},
        // Through the link to a folder, ".." is the parent of the folder linked to.
        Place{"lnk/../f.png", Kind::kLocal, "lnk/../f.png", "real/f.png"},
        Place{"./lnk/../f.png", Kind::kLocal, "./lnk/../f.png", "real/f.png"},
        // No such file, and no scheme: a file name all the same.
        Place{"missing.png", Kind::kLocal, "missing.png"},
        Place{"/tmp/./x/../a.jpg", Kind::kLocal, "/tmp/./x/../a.jpg"},
        // No such file, and a scheme: a URI.
        Place{"missing:1.png", Kind::kNotLocal}, Place{"file:rel.jpg", Kind::kMalformed}),
    CaseName);

TEST_F(Places, AnAbsoluteNameOfAFileWithAColonIsThatFile) {
  const std::string path = Expected("img:1.png");
  Check(picture::LocationOfArgument(path),
        Place{path.c_str(), Kind::kLocal, path.c_str(), path.c_str()});
}

// URIs read the same from a drop and from the command line (where no file has their name).
class UriPlace : public Places {};

TEST_P(UriPlace, IsLocalOnlyForAFileOfThisHostAndWellWritten) {
  Check(picture::LocationOfUri(GetParam().given), GetParam());
  Check(picture::LocationOfArgument(GetParam().given), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Uris, UriPlace,
    ::testing::Values(Place{"file:///tmp/a%20b.jpg", Kind::kLocal, "/tmp/a b.jpg"},
                      Place{"file://localhost/tmp/a.jpg", Kind::kLocal, "/tmp/a.jpg"},
                      Place{"FILE:///tmp/a.jpg", Kind::kLocal, "/tmp/a.jpg"},
                      Place{"file:/tmp/a.jpg", Kind::kLocal, "/tmp/a.jpg"},
                      Place{"file:///tmp/a%3F%23.jpg", Kind::kLocal, "/tmp/a?#.jpg"},
                      Place{"http://example.invalid/a.jpg", Kind::kNotLocal},
                      Place{"http://example.invalid/a.jpg?size=2#top", Kind::kNotLocal},
                      Place{"sftp://host.invalid/home/a.jpg", Kind::kNotLocal},
                      Place{"file://other.invalid/tmp/a.jpg", Kind::kNotLocal},
                      Place{"trash:///a.jpg", Kind::kNotLocal},
                      Place{"file:///a.jpg%00.png", Kind::kMalformed},
                      Place{"file:///tmp/a%2Fb.jpg", Kind::kMalformed},
                      Place{"file:///tmp/a%zz.jpg", Kind::kMalformed},
                      Place{"file:///tmp/a.jpg?size=2", Kind::kMalformed},
                      Place{"file:///tmp/a.jpg#top", Kind::kMalformed},
                      Place{"file://localhost/tmp/a.jpg?", Kind::kMalformed},
                      Place{"file:rel.jpg", Kind::kMalformed},
                      Place{"file://localhost", Kind::kMalformed},
                      Place{"file://bad host/tmp/a.jpg", Kind::kMalformed}),
    CaseName);

// A drop names its files by URIs only: a text that reads as a file name is not one of them.
TEST_F(Places, ADroppedUriIsNeverTakenForAFileName) {
  Check(picture::LocationOfUri("img:1.png"), Place{"img:1.png", Kind::kNotLocal});
  Check(picture::LocationOfUri("lnk/../f.png"), Place{"lnk/../f.png", Kind::kMalformed});
  Check(picture::LocationOfUri("/tmp/a.jpg"), Place{"/tmp/a.jpg", Kind::kMalformed});
}

TEST(PictureLocation, NamesAFileByItsPathAndAnythingElseByItsUri) {
  EXPECT_EQ(picture::LocationOfUri("file:///tmp/a%20b.jpg").shown_name, "/tmp/a b.jpg");
  EXPECT_EQ(picture::LocationOfUri("file:///tmp/%FF.jpg").path, "/tmp/\xff.jpg");
  EXPECT_EQ(picture::LocationOfUri("file:///tmp/%FF.jpg").shown_name, "/tmp/\uFFFD.jpg");
  EXPECT_EQ(picture::LocationOfArgument("http://example.invalid/a.jpg").shown_name,
            "http://example.invalid/a.jpg");
  char* folder = g_get_current_dir();
  EXPECT_EQ(picture::LocationOfArgument("a b.jpg").path, std::string(folder) + "/a b.jpg");
  EXPECT_EQ(picture::LocationOfArgument("a b.jpg").shown_name, std::string(folder) + "/a b.jpg");
  g_free(folder);
}

}  // namespace
}  // namespace quillfen_test

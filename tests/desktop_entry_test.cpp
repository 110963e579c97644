// The desktop entry offers the program for the picture types that the installed GdkPixbuf
// loaders and the program's own readers read: no type that nothing reads, and no raster format
// left out.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::set<std::string> DeclaredTypes() {
  std::ifstream entry(QUILLFEN_DESKTOP_ENTRY);
  std::string line;
  const std::string key = "MimeType=";
  while (std::getline(entry, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::set<std::string> types;
    std::istringstream list(line.substr(key.size()));
    for (std::string type; std::getline(list, type, ';');) types.insert(type);
    return types;
  }
  return {};
}

// Each loader's name with the MIME types it reads.
std::map<std::string, std::vector<std::string>> LoaderTypes() {
  std::map<std::string, std::vector<std::string>> loaders;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* item = formats; item != nullptr; item = item->next) {
    auto* format = static_cast<GdkPixbufFormat*>(item->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    gchar** types = gdk_pixbuf_format_get_mime_types(format);
    for (gchar** type = types; *type != nullptr; ++type) loaders[name].emplace_back(*type);
    g_strfreev(types);
    g_free(name);
  }
  g_slist_free(formats);
  return loaders;
}

// What the program reads with libheif and LibRaw, whatever loaders are installed.
const std::set<std::string> kOwnReadersTypes = {"image/heif",           "image/heic",
                                                "image/avif",           "image/x-adobe-dng",
                                                "image/x-canon-cr2",    "image/x-canon-cr3",
                                                "image/x-canon-crw",    "image/x-nikon-nef",
                                                "image/x-nikon-nrw",    "image/x-sony-arw",
                                                "image/x-sony-sr2",     "image/x-sony-srf",
                                                "image/x-olympus-orf",  "image/x-panasonic-rw2",
                                                "image/x-panasonic-rw", "image/x-fuji-raf",
                                                "image/x-pentax-pef",   "image/x-sigma-x3f",
                                                "image/x-minolta-mrw",  "image/x-kodak-dcr",
                                                "image/x-kodak-k25",    "image/x-kodak-kdc"};

// Drawings without a size in pixels of their own, and animated mouse pointers.
const std::set<std::string> kNotPictures = {"svg", "ani"};

TEST(DesktopEntry, DeclaresOnlyTypesThatALoaderReads) {
  std::set<std::string> read = kOwnReadersTypes;
  for (const auto& [name, types] : LoaderTypes()) read.insert(types.begin(), types.end());
  const std::set<std::string> declared = DeclaredTypes();
  ASSERT_FALSE(declared.empty()) << "no MimeType in " << QUILLFEN_DESKTOP_ENTRY;
  for (const std::string& type : declared) {
    EXPECT_TRUE(read.contains(type)) << type << " is declared, but no installed loader reads it";
  }
}

TEST(DesktopEntry, DeclaresWhatTheProgramsOwnReadersRead) {
  const std::set<std::string> declared = DeclaredTypes();
  for (const std::string& type : kOwnReadersTypes) {
    EXPECT_TRUE(declared.contains(type)) << type << " is read, but not declared";
  }
}

TEST(DesktopEntry, DeclaresEveryPictureFormatOfTheLoaders) {
  const std::set<std::string> declared = DeclaredTypes();
  for (const auto& [name, types] : LoaderTypes()) {
    if (kNotPictures.contains(name)) continue;
    bool any_declared = false;
    for (const std::string& type : types) any_declared = any_declared || declared.contains(type);
    EXPECT_TRUE(any_declared) << "the " << name << " loader's types are not declared";
  }
}

}  // namespace

// The desktop entry offers the program for the picture types that the installed GdkPixbuf
// loaders and the program's own readers read: no type that nothing reads, and no raster format
// left out. It starts one program for all the files chosen, and names the program where
// launchers look for it.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The value of a key of the entry (not of a translation of it), empty when it has none.
std::string Value(const std::string& key) {
  std::ifstream entry(QUILLFEN_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream list(text);
  for (std::string part; std::getline(list, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::set<std::string> DeclaredTypes() {
  const std::vector<std::string> types = Split(Value("MimeType"), ';');
  return {types.begin(), types.end()};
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

// What the program reads with its own readers (Photoshop's documents) and with libheif and
// LibRaw, whatever loaders are installed.
const std::set<std::string> kOwnReadersTypes = {"image/vnd.adobe.photoshop",
                                                "image/heif",
                                                "image/heic",
                                                "image/avif",
                                                "image/x-adobe-dng",
                                                "image/x-canon-cr2",
                                                "image/x-canon-cr3",
                                                "image/x-canon-crw",
                                                "image/x-nikon-nef",
                                                "image/x-nikon-nrw",
                                                "image/x-sony-arw",
                                                "image/x-sony-sr2",
                                                "image/x-sony-srf",
                                                "image/x-olympus-orf",
                                                "image/x-panasonic-rw2",
                                                "image/x-panasonic-rw",
                                                "image/x-fuji-raf",
                                                "image/x-pentax-pef",
                                                "image/x-sigma-x3f",
                                                "image/x-minolta-mrw",
                                                "image/x-kodak-dcr",
                                                "image/x-kodak-k25",
                                                "image/x-kodak-kdc"};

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

// Launchers look for a program of exactly the name that TryExec gives, and hide the entry when
// there is none: an argument there ("quillfen %f") hides it everywhere.
TEST(DesktopEntry, TryExecNamesTheProgramOfExecAlone) {
  const std::string try_exec = Value("TryExec");
  const std::vector<std::string> exec = Split(Value("Exec"), ' ');
  ASSERT_FALSE(exec.empty()) << "no Exec in " << QUILLFEN_DESKTOP_ENTRY;
  EXPECT_EQ(try_exec, exec.front());
  EXPECT_EQ(try_exec.find_first_of(" \t%"), std::string::npos) << "TryExec=" << try_exec;
}

// %F hands every file chosen to one program, as local paths (%f would start one per file).
TEST(DesktopEntry, ExecTakesAllFilesChosenInOneProgram) {
  const std::vector<std::string> exec = Split(Value("Exec"), ' ');
  std::vector<std::string> field_codes;
  for (const std::string& argument : exec) {
    if (argument.find('%') != std::string::npos) field_codes.push_back(argument);
  }
  EXPECT_EQ(field_codes, std::vector<std::string>{"%F"}) << "Exec=" << Value("Exec");
}

// Exactly one of the main categories that desktop menus sort by: a menu shows the program once.
TEST(DesktopEntry, HasOneMainCategory) {
  const std::set<std::string> main = {
      "AudioVideo", "Audio",  "Video",   "Development", "Education", "Game",   "Graphics",
      "Network",    "Office", "Science", "Settings",    "System",    "Utility"};
  std::vector<std::string> found;
  for (const std::string& category : Split(Value("Categories"), ';')) {
    if (main.contains(category)) found.push_back(category);
  }
  EXPECT_EQ(found, std::vector<std::string>{"Graphics"}) << "Categories=" << Value("Categories");
}

}  // namespace

#include "picture/library_readers.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <new>
#include <string>
#include <string_view>

#include "base/program_file.h"
#include "picture/bytes.h"
#include "picture/reader_module.h"
#include "picture/tiff_directory.h"

namespace picture {

namespace {

// The modules are installed in a folder whose path, relative to the program's folder, the build
// worked out (QUILLFEN_MODULE_FOLDER); the build tree keeps the same layout, so that programs of
// the build and the tests find the modules just built.
// A program installed among the modules (each mode's own) finds them beside itself.
std::atomic<bool> modules_beside_program = false;

std::string ModuleFolder() {
  char program[PATH_MAX];
  if (!base::FindProgramFile(program)) return {};
  const std::string path = program;
  const std::string folder(path.substr(0, path.rfind('/') + 1));
  return modules_beside_program ? folder : folder + QUILLFEN_MODULE_FOLDER;
}

// The module's entry point, or none when the module or a library it needs is missing. Once
// loaded a module stays.
template <typename Entry = QuillfenReadSize>
Entry* LoadModule(const char* file_name, const char* entry = QUILLFEN_READ_SIZE_SYMBOL) {
  const std::string path = ModuleFolder() + "/" + file_name;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Entry*>(dlsym(module, entry));
}

int Cancelled(void* cancellable) {
  return g_cancellable_is_cancelled(static_cast<GCancellable*>(cancellable));
}

// Through GLib's log, where the reading keeps it (picture/library_messages.h).
void Say(const char* library, const char* message) {
  g_log(library, G_LOG_LEVEL_WARNING, "%s", message);
}

// The module's entry point, loaded on the first call.
QuillfenReadSize* EntryOf(Module module) {
  switch (module) {
    case Module::kHeif: {
      static QuillfenReadSize* const heif = LoadModule(QUILLFEN_HEIF_MODULE);
      return heif;
    }
    case Module::kRaw: {
      static QuillfenReadSize* const raw = LoadModule(QUILLFEN_RAW_MODULE);
      return raw;
    }
    case Module::kJxl: {
      static QuillfenReadSize* const jxl = LoadModule(QUILLFEN_JXL_MODULE);
      return jxl;
    }
    case Module::kSvg: {
      static QuillfenReadSize* const svg = LoadModule(QUILLFEN_SVG_MODULE);
      return svg;
    }
  }
  return nullptr;
}

}  // namespace

void FindModulesBesideProgram() { modules_beside_program = true; }

bool ModuleLoads(Module module) { return EntryOf(module) != nullptr; }

std::optional<SizeOrFailure> ReadWithModule(Module module, int fd, std::uint64_t file_size,
                                            GCancellable* cancellable) {
  QuillfenReadSize* const read_size = EntryOf(module);
  if (read_size == nullptr) return Failure::kNotAPicture;
  const QuillfenSizeRequest request{.fd = fd,
                                    .file_size = file_size,
                                    .cancelled = Cancelled,
                                    .cancelled_data = cancellable,
                                    .say = Say};
  int width = 0;
  int height = 0;
  switch (read_size(&request, &width, &height)) {
    case kQuillfenSized:
      return Size{width, height};
    case kQuillfenNotThisFormat:
      return std::nullopt;
    case kQuillfenUnreadable:
      return Failure::kUnreadable;
    case kQuillfenTooLarge:
      return Failure::kSizeNeedsWholeFile;
    case kQuillfenDamaged:
    default:
      return Failure::kDamagedHeader;
  }
}

bool LooksLikeHeif(std::span<const std::uint8_t> head) {
  if (!HasAt(head, 4, "ftyp") || head.size() < 16 || HasAt(head, 8, "crx ")) return false;
  const std::uint32_t box = BigEndian32(head.data());
  const std::size_t end = std::min<std::size_t>(box, head.size());
  constexpr std::array<std::string_view, 14> kBrands = {"heic", "heix", "hevc", "hevx", "heim",
                                                        "heis", "hevm", "hevs", "mif1", "msf1",
                                                        "mif2", "avif", "avis", "avio"};
  // The major brand, then the compatible brands after the minor version.
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    for (std::string_view brand : kBrands) {
      if (HasAt(head, at, brand)) return true;
    }
  }
  return false;
}

RawMark RawMarkOf(std::span<const std::uint8_t> head, const ReadAt& read_at) {
  constexpr std::array<std::pair<std::size_t, std::string_view>, 9> kSignatures = {{
      {0, "FUJIFILMCCD-RAW"},             // Fuji RAF
      {6, "HEAPCCDR"},                    // Canon CRW
      {4, "ftypcrx "},                    // Canon CR3
      {0, "FOVb"},                        // Sigma X3F
      {0, std::string_view("\0MRM", 4)},  // Minolta MRW
      {0, "IIRO"},                        // Olympus ORF
      {0, "IIRS"},
      {0, "MMOR"},
      {0, std::string_view("IIU\0", 4)},  // Panasonic RW2 and RAW
  }};
  for (const auto& [at, signature] : kSignatures) {
    if (HasAt(head, at, signature)) return RawMark::kRaw;
  }
  if (!StartsLikeTiff(head)) return RawMark::kNone;
  if (HasAt(head, 8, "CR")) return RawMark::kRaw;  // Canon CR2
  const std::optional<DirectoryFields> fields = ReadFirstDirectory(read_at);
  if (!fields) return RawMark::kNone;
  constexpr std::uint32_t kColourFilterArray = 32803;
  constexpr std::uint32_t kLinearRaw = 34892;
  // What libtiff reads: none, the CCITT codes, LZW, JPEG, deflate, PackBits, JBIG, LogLuv,
  // LZMA, Zstandard, WebP.
  constexpr std::array<std::uint32_t, 17> kPlainCompressions = {
      1, 2, 3, 4, 5, 6, 7, 8, 32771, 32773, 32946, 34661, 34676, 34677, 34925, 50000, 50001};
  const bool raw_compression =
      fields->compression && std::find(kPlainCompressions.begin(), kPlainCompressions.end(),
                                       *fields->compression) == kPlainCompressions.end();
  if (fields->dng_version || fields->photometric == kColourFilterArray ||
      fields->photometric == kLinearRaw || raw_compression) {
    return RawMark::kRaw;
  }
  if ((fields->new_subfile_type & 1) != 0 || fields->sub_directories) {
    return RawMark::kAlsoPlainTiff;
  }
  return RawMark::kNone;
}

bool LooksLikeJxl(std::span<const std::uint8_t> head) {
  return HasAt(head, 0, "\xFF\x0A") ||
         HasAt(head, 0, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12));
}

bool StartsLikeXml(std::span<const std::uint8_t> head) {
  std::size_t at = HasAt(head, 0, "\xEF\xBB\xBF") ? 3 : 0;  // UTF-8's byte order mark
  while (at < head.size() &&
         (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) {
    ++at;
  }
  if (HasAt(head, at, "<")) return true;
  // UTF-16, with or without its byte order mark, in either order: "<" or "<?".
  constexpr std::array<std::string_view, 4> kUtf16Starts = {
      std::string_view("\xFF\xFE<\0", 4), std::string_view("\xFE\xFF\0<", 4),
      std::string_view("<\0?\0", 4), std::string_view("\0<\0?", 4)};
  return std::any_of(kUtf16Starts.begin(), kUtf16Starts.end(),
                     [head](std::string_view start) { return HasAt(head, 0, start); });
}

bool StartsLikeGzip(std::span<const std::uint8_t> head) { return HasAt(head, 0, "\x1F\x8B\x08"); }

std::optional<SizeOrFailure> ReadSvg(const ReadAt& read, bool compressed) {
  static QuillfenReadSvgRoot* const read_root =
      LoadModule<QuillfenReadSvgRoot>(QUILLFEN_SVG_ROOT_MODULE, QUILLFEN_READ_SVG_ROOT_SYMBOL);
  if (read_root == nullptr) return std::nullopt;
  const QuillfenSvgRootRequest request{
      .read =
          [](void* data, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
            // A C callback of the module's: nothing here may raise.
            try {
              return (*static_cast<const ReadAt*>(data))(offset, {into, size});
            } catch (const std::bad_alloc&) {
              return std::size_t{0};
            }
          },
      .read_data = const_cast<ReadAt*>(&read),
      .compressed = compressed ? 1 : 0};
  int width = 0;
  int height = 0;
  switch (read_root(&request, &width, &height)) {
    case kQuillfenSvgSized:
      return Size{width, height};
    case kQuillfenSvgLeftOpen:
      return std::nullopt;
    case kQuillfenSvgNotSvg:
      return Failure::kNotAPicture;
    case kQuillfenSvgTooLarge:
      return Failure::kSizeNeedsWholeFile;
    case kQuillfenSvgDamaged:
    default:
      return Failure::kDamagedHeader;
  }
}

}  // namespace picture

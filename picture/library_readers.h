// HEIF, AVIF, raw camera and JPEG XL files, read by libheif, LibRaw and libjxl, and SVG drawings,
// whose root element libxml2 reads and whose size, where the root leaves it to the document,
// librsvg works out. Each library is linked into a module of ours that is loaded when the first
// such file is met, so that a program that never meets one never loads them (they and what they
// pull in cost more than the program's own start).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/bytes.h"
#include "picture/picture_size.h"

namespace picture {

// For a program installed in the modules' own folder (LIBDIR/quillfen) rather than in BINDIR:
// the modules are then looked for beside it. Called before the first file is read.
void FindModulesBesideProgram();

// Whether the first bytes begin an ISO base media file of a HEIF brand (HEIC, AVIF and others
// that libheif reads). Canon's CR3 raw files are of the same family and are not HEIF.
bool LooksLikeHeif(std::span<const std::uint8_t> head);

// The modules, each over its library: the size of a HEIF or AVIF file's primary picture as
// shown, from its headers (libheif); of the picture that LibRaw develops from a raw file; of a JPEG
// XL picture as shown, from libjxl's basic information (its orientation applied); of an SVG
// drawing whose root element leaves it to the whole document, as rsvg-convert renders it: by the
// document's style sheets, or the extent of what it draws, rounded up (librsvg).
enum class Module { kHeif, kRaw, kJxl, kSvg };

// Whether the module and the library it needs are there: the module is loaded on the first call,
// and once loaded it stays.
bool ModuleLoads(Module module);

// What a module that loads reads of a file; none when its library does not know the file. `fd`
// is an open regular file of `file_size` bytes, read only with pread.
std::optional<SizeOrFailure> ReadWithModule(Module module, int fd, std::uint64_t file_size,
                                            GCancellable* cancellable);

// How surely a file is a raw camera file, for LibRaw to read. Raw: a raw format's own signature
// (Fuji RAF, Canon CRW and CR3, Sigma X3F, Minolta MRW, Olympus ORF, Panasonic RW2 and RAW), or a
// TIFF file with Canon's "CR" after the TIFF header (CR2), a DNGVersion field, colour-filter or
// linear raw samples, or compressed in a way only raw formats are (Nikon NEF, Pentax PEF, Sony
// ARW, Kodak DCR ...). Also a plain TIFF: a TIFF file whose first directory is a reduced copy
// (NewSubfileType 1) or points to further pictures (SubIFDs), as raw files' first directories do
// and plain TIFF files' may. `read_at` reads the whole file.
enum class RawMark { kNone, kAlsoPlainTiff, kRaw };
RawMark RawMarkOf(std::span<const std::uint8_t> head, const ReadAt& read_at);

// Whether the first bytes begin a JPEG XL file: a bare codestream (FF 0A) or its container.
bool LooksLikeJxl(std::span<const std::uint8_t> head);

// Whether the first bytes begin an XML document, where an SVG drawing's root may come after any
// amount of declaration, comment, processing instruction and DOCTYPE: a byte order mark and
// white space, then "<"; or "<" in UTF-16.
bool StartsLikeXml(std::span<const std::uint8_t> head);

// Whether the first bytes begin a gzip stream (an SVGZ drawing, or any other compressed file).
bool StartsLikeGzip(std::span<const std::uint8_t> head);

// The size of an SVG drawing (inflated first when `compressed`) from its root element, as
// picture/svg_root.h reads it in the SVG root module (libxml2), which reads the document through
// `read`, not a file; none when only the whole document tells it, or without the module or its
// library.
std::optional<SizeOrFailure> ReadSvg(const ReadAt& read, bool compressed);

}  // namespace picture

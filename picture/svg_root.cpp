#include "picture/svg_root.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "picture/reader_module.h"
#include "picture/svg_size.h"

namespace picture {

namespace {

// The most of the document that is read to reach the root element: what comes before it
// (comments, a DOCTYPE's internal subset) is rarely more than a few KiB. Within this, libxml2
// takes some milliseconds and a few times this in memory. For SVGZ both the compressed bytes
// read and the text they inflate to are bounded by it.
constexpr std::uint64_t kDocumentHeadBytes = 4 * 1024 * 1024;
// In a document that declares entities, less: libxml2 lets an entity's text be copied up to
// ten times as many bytes as it has read, which for 4 MiB cost seconds and 80 MiB.
constexpr std::uint64_t kDeclaringHeadBytes = 256 * 1024;
// The compressed bytes read at a time.
constexpr std::size_t kPieceBytes = 64 * 1024;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

// The document's bytes as libxml2 asks for them, inflated first for SVGZ, up to the bound.
class DocumentSource {
 public:
  DocumentSource(const ReadAt& read, bool compressed) : read_(read), compressed_(compressed) {
    if (compressed_) {
      // 16 + the largest window: a gzip stream, and nothing else.
      inflating_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
      in_.resize(kPieceBytes);
    }
  }
  ~DocumentSource() {
    if (inflating_) inflateEnd(&stream_);
  }
  DocumentSource(const DocumentSource&) = delete;
  DocumentSource& operator=(const DocumentSource&) = delete;

  // Whether the reading stopped at the bound, with more of the document after it.
  bool Bounded() const { return bounded_; }

  // Whether the compressed stream broke, or was cut short.
  bool Broken() const { return broken_; }

  // Whether the root's content may hold what only the parse of it finds: an entity put in (so
  // after the DOCTYPE has been given, what it declares), a text decoded from another encoding
  // than the file's bytes are, or one inflated.
  bool ContentNeedsParsing(const xmlParserCtxt& context) const {
    return compressed_ || declares_entities_ || context.input == nullptr ||
           context.input->buf == nullptr || context.input->buf->encoder != nullptr;
  }

  // Whether what was given holds an element named svg ("<svg", or "svg" after a prefix): a
  // document that breaks off or breaks down is then a damaged drawing, not some other text.
  bool NamesSvg() const { return names_svg_; }

  // Nothing here can raise: called by libxml2, a C library.
  static int Read(void* context, char* buffer, int length) {
    auto* source = static_cast<DocumentSource*>(context);
    const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(buffer),
                                       static_cast<std::size_t>(std::max(length, 0)));
    const std::size_t got = source->compressed_ ? source->Inflate(into) : source->Plain(into);
    source->Look(into.first(got));
    return static_cast<int>(got);
  }

  static int Close(void*) { return 0; }

 private:
  // How much of the document may be given.
  std::uint64_t Bound() const {
    return declares_entities_ ? kDeclaringHeadBytes : kDocumentHeadBytes;
  }

  std::size_t Plain(std::span<std::uint8_t> into) {
    if (given_ >= Bound()) {
      std::array<std::uint8_t, 1> more;
      bounded_ = read_(given_, more) == 1;
      return 0;
    }
    const std::size_t got =
        read_(given_, into.first(std::min<std::uint64_t>(into.size(), Bound() - given_)));
    given_ += got;
    return got;
  }

  void Look(std::span<const std::uint8_t> given) {
    for (const std::uint8_t c : given) {
      last_ = last_ << 8 | c;
      if (last_ == 0x3C737667 || last_ == 0x3A737667) {
        names_svg_ = true;  // "<svg", ":svg"
      }
      if (last_ == 0x3C21454E) declares_entities_ = true;  // "<!EN"
    }
  }

  std::size_t Inflate(std::span<std::uint8_t> into) {
    if (!inflating_ || ended_) return 0;
    if (given_ >= Bound()) {
      bounded_ = true;
      return 0;
    }
    into = into.first(std::min<std::uint64_t>(into.size(), Bound() - given_));
    stream_.next_out = into.data();
    stream_.avail_out = static_cast<uInt>(into.size());
    while (stream_.avail_out == into.size()) {
      if (stream_.avail_in == 0) {
        if (read_at_ >= kDocumentHeadBytes) {
          bounded_ = true;
          break;
        }
        const std::size_t got = read_(read_at_, in_);
        if (got == 0) {
          broken_ = true;  // cut short
          break;
        }
        read_at_ += got;
        stream_.next_in = in_.data();
        stream_.avail_in = static_cast<uInt>(got);
      }
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (status != Z_OK) {
        broken_ = true;
        break;
      }
    }
    const std::size_t got = into.size() - stream_.avail_out;
    given_ += got;
    return got;
  }

  const ReadAt& read_;
  const bool compressed_;
  std::uint64_t given_ = 0;    // bytes of the document given to libxml2
  std::uint64_t read_at_ = 0;  // compressed bytes read
  bool bounded_ = false;
  bool names_svg_ = false;
  bool declares_entities_ = false;
  bool broken_ = false;     // a compressed stream damaged or cut short
  std::uint32_t last_ = 0;  // the last four bytes given
  bool inflating_ = false;
  bool ended_ = false;
  z_stream stream_{};
  std::vector<std::uint8_t> in_;
};

void NoMessage(void*, const char*, ...) {}

// While it lives, what libxml2 says without a parser to say it to (a byte that the document's
// encoding does not allow, say) goes nowhere rather than to standard error, on this thread:
// libxml2 keeps its message handlers for each thread.
class LibraryMessagesSilenced {
 public:
  LibraryMessagesSilenced()
      : generic_(xmlGenericError),
        generic_context_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structured_context_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, NoMessage);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
  }
  ~LibraryMessagesSilenced() {
    xmlSetGenericErrorFunc(generic_context_, generic_);
    xmlSetStructuredErrorFunc(structured_context_, structured_);
  }
  LibraryMessagesSilenced(const LibraryMessagesSilenced&) = delete;
  LibraryMessagesSilenced& operator=(const LibraryMessagesSilenced&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* generic_context_;
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
};

// Whether the document's bytes, up to the bound, may hold a style sheet: a <style> element's
// start tag, with or without a prefix, or an xml-stylesheet instruction. Far quicker than the
// parse of the rest: one that this finds in a comment costs only that parse.
bool MayHoldStyleSheet(const ReadAt& read) {
  constexpr std::array<std::string_view, 3> kMarks = {"<style", ":style", "xml-stylesheet"};
  constexpr std::size_t kOverlap = 13;  // the longest mark but one byte, across pieces
  std::vector<std::uint8_t> piece(kPieceBytes);
  for (std::uint64_t at = 0; at < kDocumentHeadBytes; at += kPieceBytes - kOverlap) {
    const std::size_t got = read(at, piece);
    const std::string_view text(reinterpret_cast<const char*>(piece.data()), got);
    for (const std::string_view mark : kMarks) {
      if (text.find(mark) != std::string_view::npos) return true;
    }
    if (got < piece.size()) break;
  }
  return false;
}

// What the parse has found of the document.
struct Reading {
  xmlParserCtxt* context = nullptr;
  const DocumentSource* source = nullptr;
  const ReadAt* read = nullptr;
  bool root_seen = false;
  bool error_before_root = false;
  bool root_is_svg = false;
  // The root's attributes in no namespace, with the internal entities they name put in.
  std::optional<std::string> width;
  std::optional<std::string> height;
  std::optional<std::string> view_box;
  std::optional<std::string> font_size;
  std::optional<std::string> style;
  bool in_style = false;    // within a <style> element, whose text is gathered
  std::string style_sheet;  // the text of the one being read
  bool styled = false;      // a style sheet of the document may set the size
  bool out_of_memory = false;
  bool stopped = false;  // nothing more of the document is needed

  SvgRoot Root() const {
    const auto view = [](const std::optional<std::string>& text) {
      return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    return {.width = view(width),
            .height = view(height),
            .view_box = view(view_box),
            .font_size = view(font_size),
            .style = view(style)};
  }

  // Nothing more of the document is needed: what libxml2 then says of the rest (that it ends
  // before the root, say) is not the document's fault.
  void Stop() {
    stopped = true;
    xmlStopParser(context);
  }
};

Reading& ReadingOf(void* data) { return *static_cast<Reading*>(data); }

// Runs what a SAX callback does, called by libxml2, a C library, through which nothing may raise.
template <typename Action>
void Guarded(void* data, Action action) noexcept {
  try {
    action(ReadingOf(data));
  } catch (const std::bad_alloc&) {
    ReadingOf(data).out_of_memory = true;
    ReadingOf(data).Stop();
  }
}

bool Equal(const xmlChar* text, std::string_view expected) {
  return text != nullptr && reinterpret_cast<const char*>(text) == expected;
}

// librsvg takes an element in no namespace as an SVG one as well.
bool IsSvgElement(const xmlChar* name, const xmlChar* uri, std::string_view expected) {
  return Equal(name, expected) && (uri == nullptr || Equal(uri, kSvgNamespace));
}

// The declarations of the DOCTYPE, kept by libxml2's own handlers in the document it makes for
// them. The parser context is not the SAX handlers' data here, so that libxml2 never falls back
// on its own entity lookup, which would load an outside entity.
void StartDocument(void* data) { xmlSAX2StartDocument(ReadingOf(data).context); }

void InternalSubset(void* data, const xmlChar* name, const xmlChar* public_id,
                    const xmlChar* system_id) {
  xmlSAX2InternalSubset(ReadingOf(data).context, name, public_id, system_id);
}

void EntityDecl(void* data, const xmlChar* name, int type, const xmlChar* public_id,
                const xmlChar* system_id, xmlChar* content) {
  xmlSAX2EntityDecl(ReadingOf(data).context, name, type, public_id, system_id, content);
}

// Only the predefined entities and the internal ones of the DOCTYPE: an outside entity is as if
// undeclared, so it is never loaded.
xmlEntity* GetEntity(void* data, const xmlChar* name) {
  if (xmlEntity* predefined = xmlGetPredefinedEntity(name)) return predefined;
  const xmlDoc* document = ReadingOf(data).context->myDoc;
  xmlEntity* entity = document != nullptr ? xmlGetDocEntity(document, name) : nullptr;
  return entity != nullptr && entity->etype == XML_INTERNAL_GENERAL_ENTITY ? entity : nullptr;
}

// No parameter entity, as librsvg takes none.
xmlEntity* GetParameterEntity(void*, const xmlChar*) { return nullptr; }

void StartElement(void* data, const xmlChar* name, const xmlChar*, const xmlChar* uri, int,
                  const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
  Guarded(data, [&](Reading& reading) {
    if (reading.root_seen) {
      if (IsSvgElement(name, uri, "style")) {
        reading.in_style = true;
        reading.style_sheet.clear();
      }
      return;
    }
    reading.root_seen = true;
    reading.root_is_svg = IsSvgElement(name, uri, "svg");
    if (!reading.root_is_svg) return reading.Stop();
    // Five pointers an attribute: its name, prefix, namespace, and its value's start and end.
    for (int i = 0; i < attribute_count; ++i) {
      const xmlChar* const* attribute = attributes + 5 * i;
      if (attribute[2] != nullptr) continue;
      const std::string_view attribute_name(reinterpret_cast<const char*>(attribute[0]));
      std::optional<std::string>* field = attribute_name == "width"       ? &reading.width
                                          : attribute_name == "height"    ? &reading.height
                                          : attribute_name == "viewBox"   ? &reading.view_box
                                          : attribute_name == "font-size" ? &reading.font_size
                                          : attribute_name == "style"     ? &reading.style
                                                                          : nullptr;
      if (field != nullptr) {
        field->emplace(reinterpret_cast<const char*>(attribute[3]),
                       reinterpret_cast<const char*>(attribute[4]));
      }
    }
    // What the root leaves open librsvg works out, style sheets and all.
    if (reading.styled || !SvgSize(reading.Root())) return reading.Stop();
    // A style sheet that may set the size is looked for in the rest of the document.
    if (!reading.source->ContentNeedsParsing(*reading.context) &&
        !MayHoldStyleSheet(*reading.read)) {
      reading.Stop();
    }
  });
}

void EndElement(void* data, const xmlChar*, const xmlChar*, const xmlChar*) {
  Guarded(data, [](Reading& reading) {
    if (!reading.in_style) return;
    reading.in_style = false;
    if (StyleSheetMaySize(reading.style_sheet, reading.Root())) {
      reading.styled = true;
      reading.Stop();
    }
  });
}

void Characters(void* data, const xmlChar* text, int length) {
  Guarded(data, [&](Reading& reading) {
    if (reading.in_style) {
      reading.style_sheet.append(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(length));
    }
  });
}

void ProcessingInstruction(void* data, const xmlChar* target, const xmlChar*) {
  Guarded(data, [&](Reading& reading) {
    if (!Equal(target, "xml-stylesheet")) return;
    reading.styled = true;
    // Before the root, the root is still to be read.
    if (reading.root_seen) reading.Stop();
  });
}

// An error before the root element's start tag has been read whole (in the declarations, or in
// the tag itself) leaves no root; one after it ends the reading, with the root as it was read.
void NoteError(void* data, xmlErrorPtr error) {
  Reading& reading = ReadingOf(data);
  if (error->level == XML_ERR_WARNING || reading.stopped) return;
  if (!reading.root_seen) {
    reading.error_before_root = true;
  } else {
    reading.Stop();
  }
}

struct ContextFree {
  void operator()(xmlParserCtxt* context) const {
    xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
  }
};

std::size_t ReadRequested(const QuillfenSvgRootRequest& request, std::uint64_t offset,
                          std::span<std::uint8_t> into) {
  return request.read(request.read_data, offset, into.data(), into.size());
}

}  // namespace

std::optional<SizeOrFailure> ReadSvgRoot(const ReadAt& read, bool compressed) {
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  const LibraryMessagesSilenced silenced;
  DocumentSource source(read, compressed);
  Reading reading;
  xmlSAXHandler handlers{};
  handlers.initialized = XML_SAX2_MAGIC;
  handlers.startDocument = StartDocument;
  handlers.internalSubset = InternalSubset;
  handlers.entityDecl = EntityDecl;
  handlers.getEntity = GetEntity;
  handlers.getParameterEntity = GetParameterEntity;
  handlers.startElementNs = StartElement;
  handlers.endElementNs = EndElement;
  handlers.characters = Characters;
  handlers.cdataBlock = Characters;
  handlers.processingInstruction = ProcessingInstruction;
  handlers.serror = NoteError;
  const std::unique_ptr<xmlParserCtxt, ContextFree> context(
      xmlCreateIOParserCtxt(&handlers, &reading, DocumentSource::Read, DocumentSource::Close,
                            &source, XML_CHAR_ENCODING_NONE));
  if (!context) return Failure::kDamagedHeader;
  reading.context = context.get();
  reading.source = &source;
  reading.read = &read;
  // Internal entities put in, attribute values included; nothing from the network, no messages:
  // what libxml2 would say goes to NoteError.
  xmlCtxtUseOptions(context.get(),
                    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlParseDocument(context.get());
  if (reading.out_of_memory) return Failure::kDamagedHeader;
  if (!reading.root_seen || reading.error_before_root) {
    if (source.Bounded()) return Failure::kSizeNeedsWholeFile;
    return source.Broken() || source.NamesSvg() ? Failure::kDamagedHeader : Failure::kNotAPicture;
  }
  if (!reading.root_is_svg) return Failure::kNotAPicture;
  if (reading.styled) return std::nullopt;
  return SvgSize(reading.Root());
}

}  // namespace picture

extern "C" __attribute__((visibility("default"))) int quillfen_read_svg_root(
    const QuillfenSvgRootRequest* request, int* width, int* height) {
  try {
    const picture::ReadAt read = [request](std::uint64_t offset, std::span<std::uint8_t> into) {
      return picture::ReadRequested(*request, offset, into);
    };
    const std::optional<picture::SizeOrFailure> size =
        picture::ReadSvgRoot(read, request->compressed != 0);
    if (!size) return kQuillfenSvgLeftOpen;
    if (const auto* sized = std::get_if<picture::Size>(&*size)) {
      *width = sized->width;
      *height = sized->height;
      return kQuillfenSvgSized;
    }
    switch (std::get<picture::Failure>(*size)) {
      case picture::Failure::kNotAPicture:
        return kQuillfenSvgNotSvg;
      case picture::Failure::kSizeNeedsWholeFile:
        return kQuillfenSvgTooLarge;
      default:
        return kQuillfenSvgDamaged;
    }
  } catch (const std::bad_alloc&) {
    return kQuillfenSvgDamaged;
  }
}

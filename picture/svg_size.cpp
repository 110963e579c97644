#include "picture/svg_size.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

bool IsXmlSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

// Whether libxml2 met an error before the root element was made: in the declarations, or in the
// root's start tag itself. An error after it (whatever follows the start tag in the same piece
// of input) leaves the root as it was read.
void NoteError(void* before_root, xmlErrorPtr error) {
  const auto* context = static_cast<const xmlParserCtxt*>(error->ctxt);
  if (context == nullptr || context->myDoc == nullptr ||
      xmlDocGetRootElement(context->myDoc) == nullptr) {
    *static_cast<bool*>(before_root) = true;
  }
}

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

struct DocFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

struct ReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

std::optional<std::string_view> View(const XmlText& text) {
  if (!text) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(text.get()));
}

bool Equal(const xmlChar* text, std::string_view expected) {
  return text != nullptr && reinterpret_cast<const char*>(text) == expected;
}

// Lengths are read as CSS reads them: a number of single precision (so 10.0000001 is 10) and a
// unit, ASCII letters of either case.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(static_cast<std::uint8_t>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(static_cast<std::uint8_t>(text.back()))) text.remove_suffix(1);
  return text;
}

// A number at the start of `text` in CSS's form (a sign, digits, a fraction after a point, an
// exponent), which it then leaves after the number.
std::optional<double> TakeNumber(std::string_view& text) {
  std::size_t at = 0;
  const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (sign) ++at;
  const auto digit = [&text](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  const std::size_t digits_start = at;
  while (digit(at)) ++at;
  bool some = at > digits_start;
  if (at < text.size() && text[at] == '.' && digit(at + 1)) {
    at += 2;
    while (digit(at)) ++at;
    some = true;
  }
  if (!some) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (digit(exponent)) {
      at = exponent;
      while (digit(at)) ++at;
    }
  }
  // from_chars, unlike strtof, does not follow the locale's decimal point; it takes no '+'.
  const char* first = text.data() + (sign && text[0] == '+' ? 1 : 0);
  float number = 0;
  const std::from_chars_result parsed = std::from_chars(first, text.data() + at, number);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + at) return std::nullopt;
  text.remove_prefix(at);
  return number;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

struct Length {
  enum Kind { kPixels, kPercent, kEm, kEx };
  double value = 0;
  Kind kind = kPixels;
};

std::optional<Length> ParseLength(std::string_view text) {
  text = TrimSpace(text);
  const std::optional<double> number = TakeNumber(text);
  if (!number) return std::nullopt;
  constexpr double kPerInch = 96;
  if (text.empty() || EqualIgnoringCase(text, "px")) return Length{*number};
  if (EqualIgnoringCase(text, "in")) return Length{*number * kPerInch};
  if (EqualIgnoringCase(text, "cm")) return Length{*number * kPerInch / 2.54};
  if (EqualIgnoringCase(text, "mm")) return Length{*number * kPerInch / 25.4};
  if (EqualIgnoringCase(text, "pt")) return Length{*number * kPerInch / 72};
  if (EqualIgnoringCase(text, "pc")) return Length{*number * kPerInch / 6};
  if (text == "%") return Length{*number / 100, Length::kPercent};
  if (EqualIgnoringCase(text, "em")) return Length{*number, Length::kEm};
  if (EqualIgnoringCase(text, "ex")) return Length{*number, Length::kEx};
  return std::nullopt;
}

// A width or height: a length, or none when it is automatic (absent, in per cent, invalid or
// negative), so that the viewBox's proportions give it.
using Dimension = std::optional<Length>;

Dimension ParseDimension(std::string_view text) {
  std::optional<Length> length = ParseLength(text);
  if (!length || length->kind == Length::kPercent || length->value < 0) return std::nullopt;
  return length;
}

// The declarations of a style attribute ("name: value; ..."), in order, comments left out.
std::vector<std::pair<std::string_view, std::string_view>> Declarations(std::string_view style,
                                                                        std::string& storage) {
  storage.clear();
  for (std::size_t at = 0; at < style.size();) {
    if (style.substr(at, 2) == "/*") {
      const std::size_t end = style.find("*/", at + 2);
      at = end == std::string_view::npos ? style.size() : end + 2;
      continue;
    }
    storage += style[at++];
  }
  std::vector<std::pair<std::string_view, std::string_view>> declarations;
  std::string_view rest = storage;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view declaration = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = TrimSpace(declaration.substr(colon + 1));
    constexpr std::string_view kImportant = "!important";
    if (value.size() >= kImportant.size() &&
        EqualIgnoringCase(value.substr(value.size() - kImportant.size()), kImportant)) {
      value = TrimSpace(value.substr(0, value.size() - kImportant.size()));
    }
    declarations.emplace_back(TrimSpace(declaration.substr(0, colon)), value);
  }
  return declarations;
}

bool IsCssWideKeyword(std::string_view value) {
  for (std::string_view keyword : {"auto", "inherit", "initial", "unset"}) {
    if (EqualIgnoringCase(value, keyword)) return true;
  }
  return false;
}

// The font size in pixels that em and ex lengths take, or none when it is one that only the
// document's style sheets could settle.
std::optional<double> FontSize(std::optional<std::string_view> text) {
  constexpr double kDefault = 12;
  if (!text) return kDefault;
  // CSS's keywords: steps of 1.2 from medium, 12 points; larger and smaller than the default.
  constexpr double kStep = 1.2;
  constexpr double kMedium = 12.0 * 96 / 72;
  constexpr std::array<std::pair<std::string_view, double>, 9> kKeywords = {{
      {"xx-small", kMedium / kStep / kStep / kStep},
      {"x-small", kMedium / kStep / kStep},
      {"small", kMedium / kStep},
      {"medium", kMedium},
      {"large", kMedium * kStep},
      {"x-large", kMedium * kStep * kStep},
      {"xx-large", kMedium * kStep * kStep * kStep},
      {"larger", kDefault * kStep},
      {"smaller", kDefault / kStep},
  }};
  for (const auto& [keyword, pixels] : kKeywords) {
    if (TrimSpace(*text) == keyword) return pixels;
  }
  const std::optional<Length> length = ParseLength(*text);
  if (!length || length->value < 0) return std::nullopt;
  switch (length->kind) {
    case Length::kPixels:
      return length->value;
    case Length::kPercent:
      return length->value * kDefault;
    case Length::kEm:
      return length->value * kDefault;
    case Length::kEx:
      return length->value * kDefault / 2;
  }
  return std::nullopt;
}

struct ViewBox {
  double width = 0;
  double height = 0;
};

// Four numbers, apart by white space or a comma; what follows them is ignored, as librsvg does.
std::optional<ViewBox> ParseViewBox(std::string_view text) {
  std::array<double, 4> numbers;
  text = TrimSpace(text);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) {
      text = TrimSpace(text);
      if (!text.empty() && text.front() == ',') text = TrimSpace(text.substr(1));
    }
    const std::optional<double> number = TakeNumber(text);
    if (!number) return std::nullopt;
    numbers[i] = *number;
  }
  if (!(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return ViewBox{numbers[2], numbers[3]};
}

// Pixels rounded up to a whole number, as librsvg sizes its surface.
SizeOrFailure WholePixels(double width, double height) {
  constexpr double kLargest = std::numeric_limits<int>::max();
  if (!(width > 0) || !(height > 0) || !(width <= kLargest) || !(height <= kLargest)) {
    return Failure::kDamagedHeader;
  }
  return Size{static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

}  // namespace

bool StartsLikeXml(std::span<const std::uint8_t> head) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::size_t at = 0;
  if (head.size() >= kByteOrderMark.size() &&
      std::memcmp(head.data(), kByteOrderMark.data(), kByteOrderMark.size()) == 0) {
    at = kByteOrderMark.size();
  }
  while (at < head.size() && IsXmlSpace(head[at])) ++at;
  if (at < head.size() && head[at] == '<') return true;
  // UTF-16, with or without its byte order mark, in either order: "<" or "<?".
  constexpr std::array<std::string_view, 4> kUtf16Starts = {
      std::string_view("\xFF\xFE<\0", 4), std::string_view("\xFE\xFF\0<", 4),
      std::string_view("<\0?\0", 4), std::string_view("\0<\0?", 4)};
  return std::any_of(kUtf16Starts.begin(), kUtf16Starts.end(), [head](std::string_view start) {
    return head.size() >= start.size() && std::memcmp(head.data(), start.data(), start.size()) == 0;
  });
}

bool StartsLikeGzip(std::span<const std::uint8_t> head) {
  return head.size() >= 3 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 8;
}

std::optional<SizeOrFailure> SvgSize(const SvgRoot& root) {
  Dimension width = root.width ? ParseDimension(*root.width) : std::nullopt;
  Dimension height = root.height ? ParseDimension(*root.height) : std::nullopt;
  std::optional<std::string_view> font_size = root.font_size;
  // The style attribute's declarations come before the attributes; a value that is not valid
  // there is dropped.
  std::string storage;
  for (const auto& [name, value] :
       root.style ? Declarations(*root.style, storage)
                  : std::vector<std::pair<std::string_view, std::string_view>>()) {
    if (name == "font-size") font_size = value;
    if (name != "width" && name != "height") continue;
    Dimension& dimension = name == "width" ? width : height;
    const std::optional<Length> length = ParseLength(value);
    if (IsCssWideKeyword(value) || (length && length->kind == Length::kPercent)) {
      dimension = std::nullopt;
    } else if (length && length->value >= 0) {
      dimension = length;
    }
  }
  // em and ex lengths in pixels.
  for (Dimension* dimension : {&width, &height}) {
    if (!*dimension || (*dimension)->kind == Length::kPixels) continue;
    const std::optional<double> em = FontSize(font_size);
    if (!em) return std::nullopt;
    (*dimension)->value *= (*dimension)->kind == Length::kEm ? *em : *em / 2;
    (*dimension)->kind = Length::kPixels;
  }
  if (width && height) return WholePixels(width->value, height->value);
  // Without a viewBox the size is the drawing's extent.
  const std::optional<ViewBox> view_box =
      root.view_box ? ParseViewBox(*root.view_box) : std::nullopt;
  if (!view_box) return std::nullopt;
  if (width) return WholePixels(width->value, width->value * view_box->height / view_box->width);
  if (height) return WholePixels(height->value * view_box->width / view_box->height, height->value);
  return WholePixels(view_box->width, view_box->height);
}

std::optional<SizeOrFailure> ReadSvg(const ReadAt& read, bool compressed) {
  static const bool initialised = (xmlInitParser(), true);
  (void)initialised;
  const LibraryMessagesSilenced silenced;
  DocumentSource source(read, compressed);
  // No entity substituted or loaded, no DTD loaded, no network, no messages: what libxml2
  // would say goes to NoteError.
  const std::unique_ptr<xmlTextReader, ReaderFree> reader(
      xmlReaderForIO(DocumentSource::Read, DocumentSource::Close, &source, nullptr, nullptr,
                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!reader) return Failure::kDamagedHeader;
  bool error_before_root = false;
  xmlTextReaderSetStructuredErrorHandler(reader.get(), NoteError, &error_before_root);
  // Up to the first element; the tree that libxml2 builds meanwhile then holds the root.
  while (xmlTextReaderRead(reader.get()) == 1 &&
         xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT) {
  }
  // Kept from the reader, to be freed here.
  const std::unique_ptr<xmlDoc, DocFree> document(xmlTextReaderCurrentDoc(reader.get()));
  const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  if (root == nullptr || error_before_root) {
    if (source.Bounded()) return Failure::kSizeNeedsWholeFile;
    return source.Broken() || source.NamesSvg() ? Failure::kDamagedHeader : Failure::kNotAPicture;
  }
  // librsvg takes an svg root in no namespace as well.
  if (!Equal(root->name, "svg") || (root->ns != nullptr && !Equal(root->ns->href, kSvgNamespace))) {
    return Failure::kNotAPicture;
  }
  // The attributes in no namespace, with the internal entities they name put in.
  const auto attribute = [root](const char* name) {
    return XmlText(xmlGetNoNsProp(root, reinterpret_cast<const xmlChar*>(name)));
  };
  const XmlText width = attribute("width");
  const XmlText height = attribute("height");
  const XmlText view_box = attribute("viewBox");
  const XmlText font_size = attribute("font-size");
  const XmlText style = attribute("style");
  return SvgSize({.width = View(width),
                  .height = View(height),
                  .view_box = View(view_box),
                  .font_size = View(font_size),
                  .style = View(style)});
}

}  // namespace picture

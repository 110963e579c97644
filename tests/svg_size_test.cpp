// SVG and SVGZ drawings written at test time, each with the size that librsvg's rsvg-convert
// renders it at by default; the same table is checked against rsvg-convert itself where it is
// installed. The sizes were worked out by hand from CSS's units (96 pixels to the inch) and
// librsvg's rules, and each confirmed with rsvg-convert 2.54.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/picture_size.h"
#include "tests/test_pictures.h"

namespace quillfen_test {
namespace {

using picture::Failure;
using picture::Size;
using picture::SizeOrFailure;

std::string Svg(const std::string& attributes) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes + "/>";
}

// `piece` repeated `times` times.
std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Text that is `times` copies of `middle` between `start` and `end`, gzip-compressed: the copies
// are fed to the compressor one at a time, never held whole.
std::string Gzip(const std::string& start, const std::string& middle = "", std::size_t times = 0,
                 const std::string& end = "") {
  GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
  std::string compressed;
  std::vector<char> out(64 * 1024);
  const auto feed = [&](const std::string& text, bool last) {
    std::size_t at = 0;
    for (;;) {
      gsize read = 0;
      gsize written = 0;
      const GConverterResult result = g_converter_convert(
          G_CONVERTER(compressor), text.data() + at, text.size() - at, out.data(), out.size(),
          last ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS, &read, &written, nullptr);
      at += read;
      compressed.append(out.data(), written);
      if (result == G_CONVERTER_ERROR || result == G_CONVERTER_FINISHED) break;
      if (!last && at == text.size()) break;
    }
  };
  feed(start, false);
  for (std::size_t i = 0; i < times; ++i) feed(middle, false);
  feed(end, true);
  g_object_unref(compressor);
  return compressed;
}

// ASCII text in UTF-16, little-endian, after its byte order mark.
std::string Utf16(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (const char c : ascii) text += std::string{c, '\0'};
  return text;
}

struct SvgCase {
  const char* name;
  std::string document;
  SizeOrFailure expected;
  // Whether rsvg-convert gives the same (a size, or a refusal for a failure). It does not for
  // what this program reads only in part: it reads a root element before a document's end, and
  // no more than the bound's worth before the root.
  bool as_librsvg = true;
};

// Entities e0 to e(count - 1) of the DOCTYPE, each but the first naming the one before.
std::string EntityChain(int count) {
  std::string declarations = "<!ENTITY e0 \"1\">";
  for (int i = 1; i < count; ++i) {
    declarations += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";\">";
  }
  return declarations;
}

const std::string kViewBox = "viewBox=\"0 0 7 3\" ";
const std::string kLongComment = "<!--" + Repeated("A comment before the drawing. ", 200) + "-->\n";

// `folder` holds the file of an outside entity.
std::vector<SvgCase> Cases(const std::string& folder) {
  std::vector<SvgCase> cases = {
      // Units: 96 pixels to the inch.
      {"pixels.svg", Svg("width=\"100px\" height=\"50\""), Size{100, 50}},
      {"inches.svg", Svg("width=\"8in\" height=\"1in\""), Size{768, 96}},
      {"centimetres.svg", Svg("width=\"10cm\" height=\"1cm\""), Size{378, 38}},
      {"millimetres.svg", Svg("width=\"210mm\" height=\"297mm\""), Size{794, 1123}},
      {"points.svg", Svg("width=\"100pt\" height=\"33pt\""), Size{134, 44}},
      {"picas.svg", Svg("width=\"10pc\" height=\"3pc\""), Size{160, 48}},
      {"capital-units.svg", Svg("width=\"100PX\" height=\"1IN\""), Size{100, 96}},
      {"exponents.svg", Svg("width=\"1e2\" height=\"5E1px\""), Size{100, 50}},
      {"point-first.svg", Svg(kViewBox + "width=\".5in\" height=\" 20 \""), Size{48, 20}},
      // Font units: 12 pixels to the em unless the root says, 2 ex to the em.
      {"font-units.svg", Svg("width=\"10em\" height=\"3ex\""), Size{120, 18}},
      {"font-size.svg", Svg("width=\"10em\" height=\"3ex\" font-size=\"20\""), Size{200, 30}},
      {"font-size-styled.svg",
       Svg(kViewBox + "width=\"1em\" height=\"3\" font-size=\"20\" style=\"font-size:10px\""),
       Size{10, 3}},
      {"font-size-points.svg", Svg(kViewBox + "width=\"10em\" height=\"3\" font-size=\"1pt\""),
       Size{14, 3}},
      {"font-size-large.svg", Svg(kViewBox + "width=\"10em\" height=\"3\" font-size=\"large\""),
       Size{192, 3}},
      {"font-size-xx-small.svg",
       Svg(kViewBox + "width=\"100em\" height=\"3\" font-size=\"xx-small\""), Size{926, 3}},
      {"font-size-per-cent.svg", Svg(kViewBox + "width=\"10em\" height=\"3\" font-size=\"150%\""),
       Size{180, 3}},
      // Rounded up, from numbers of single precision.
      {"fractions.svg", Svg("width=\"1586.3\" height=\"1202.1\""), Size{1587, 1203}},
      {"fractions-single-precision.svg",
       Svg(kViewBox + "width=\"10.0000005\" height=\"1000.00001\""), Size{11, 1000}},
      {"fractions-below-single-precision.svg",
       Svg(kViewBox + "width=\"10.0000003\" height=\"1000.0001\""), Size{10, 1001}},
      {"tiny.svg", Svg(kViewBox + "width=\"0.0001\" height=\"20\""), Size{1, 20}},
      // From the viewBox: alone, with a width or a height, with per cent.
      {"view-box.svg", Svg("viewBox=\"0 0 64 32\""), Size{64, 32}},
      {"view-box-fractions.svg", Svg("viewBox=\"0 0 64.2 32.5\""), Size{65, 33}},
      {"view-box-commas.svg", Svg("viewBox=\"0,0 , 64,32\""), Size{64, 32}},
      {"view-box-signs.svg", Svg("viewBox=\"-1-2 7 3\""), Size{7, 3}},
      {"view-box-trailing.svg", Svg("viewBox=\"0 0 7 3 x\""), Size{7, 3}},
      {"view-box-width.svg", Svg("viewBox=\"0 0 64 32\" width=\"128\""), Size{128, 64}},
      {"view-box-height.svg", Svg("viewBox=\"0 0 64 32\" height=\"128\""), Size{256, 128}},
      {"view-box-inch.svg", Svg("viewBox=\"0 0 64 32\" width=\"1in\""), Size{96, 48}},
      {"view-box-rounded.svg", Svg("viewBox=\"0 0 3 7\" width=\"10\""), Size{10, 24}},
      {"centimetres-single-precision.svg", Svg(kViewBox + "width=\"17.78cm\" height=\"3\""),
       Size{673, 3}},
      {"per-cent.svg", Svg("viewBox=\"0 0 64 32\" width=\"50%\" height=\"50%\""), Size{64, 32}},
      {"per-cent-width.svg", Svg("viewBox=\"0 0 64 32\" width=\"50%\" height=\"100\""),
       Size{200, 100}},
      {"per-cent-height.svg", Svg("viewBox=\"0 0 64 32\" width=\"10cm\" height=\"50%\""),
       Size{378, 189}},
      // What is not a valid length counts as absent.
      {"invalid-width.svg", Svg("viewBox=\"0 0 20 10\" width=\"abc\" height=\"50\""),
       Size{100, 50}},
      {"negative-width.svg", Svg(kViewBox + "width=\"-10\" height=\"20\""), Size{47, 20}},
      {"space-before-unit.svg", Svg(kViewBox + "width=\"100 px\" height=\"20\""), Size{47, 20}},
      {"unknown-unit.svg", Svg(kViewBox + "width=\"40Q\" height=\"20\""), Size{47, 20}},
      // The style attribute's width and height come first.
      {"styled.svg", Svg("width=\"100\" height=\"50\" style=\"fill:red; width: 200px\""),
       Size{200, 50}},
      {"styled-invalid.svg", Svg(kViewBox + "width=\"100\" height=\"3\" style=\"width:bogus\""),
       Size{100, 3}},
      {"styled-auto.svg", Svg(kViewBox + "width=\"100\" height=\"3\" style=\"width:auto\""),
       Size{7, 3}},
      {"styled-last.svg",
       Svg(kViewBox + "width=\"100\" height=\"3\" style=\"/**/width:50px;width:60px !important\""),
       Size{60, 3}},
      // The root: in the SVG namespace or none, with or without a prefix.
      {"no-namespace.svg", "<svg width=\"100\" height=\"50\"/>", Size{100, 50}},
      {"prefixed.svg",
       "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\"/>",
       Size{100, 50}},
      {"other-namespace.svg", "<svg xmlns=\"http://example.com/\" width=\"100\" height=\"50\"/>",
       Failure::kNotAPicture},
      {"other-root.svg", "<html>" + Svg("width=\"100\" height=\"50\"") + "</html>",
       Failure::kNotAPicture},
      // What comes before the root.
      {"declaration.svg",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n" +
           Svg("width=\"30\" height=\"20\""),
       Size{30, 20}},
      {"byte-order-mark.svg",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + Svg("width=\"30\" height=\"20\""), Size{30, 20}},
      {"white-space.svg", "\xEF\xBB\xBF \n\t " + Svg("width=\"30\" height=\"20\""), Size{30, 20}},
      {"comment-300-bytes.svg",
       "<!--" + Repeated(" comment ", 34) + "-->" + Svg("width=\"30\" height=\"20\""),
       Size{30, 20}},
      {"comment-6-KiB.svg",
       "<?xml version=\"1.0\"?>\n" + kLongComment + "<?xml-stylesheet href=\"style.css\"?>\n" +
           Svg("width=\"30\" height=\"20\""),
       Size{30, 20}},
      {"doctype.svg",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n" +
           Repeated("<!ENTITY ns_flows \"http://ns.adobe.com/Flows/1.0/\">\n", 8) +
           "<!ENTITY width \"120\">\n]>\n" + Svg("width=\"&width;\" height=\"50\""),
       Size{120, 50}},
      // Illustrator's exports name every namespace by an entity of the DOCTYPE.
      {"illustrator.svg",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- Generator: Adobe Illustrator 16.0.0 -->\n"
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [\n"
       "\t<!ENTITY ns_extend \"http://ns.adobe.com/Extensibility/1.0/\">\n"
       "\t<!ENTITY ns_ai \"http://ns.adobe.com/AdobeIllustrator/10.0/\">\n"
       "\t<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
       "\t<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n]>\n"
       "<svg version=\"1.1\" xmlns:x=\"&ns_extend;\" xmlns:i=\"&ns_ai;\" xmlns=\"&ns_svg;\" "
       "xmlns:xlink=\"&ns_xlink;\" width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">\n"
       "<switch><foreignObject requiredExtensions=\"&ns_ai;\" width=\"1\" height=\"1\">"
       "<i:pgfRef xlink:href=\"#adobe_illustrator_pgf\"/></foreignObject>"
       "<rect width=\"100\" height=\"50\"/></switch></svg>\n",
       Size{100, 50}},
      {"illustrator-prefixed.svg",
       "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">]>"
       "<svg:svg xmlns:svg=\"&ns_svg;\" width=\"100\" height=\"50\"/>",
       Size{100, 50}},
      {"entities-nested.svg",
       "<!DOCTYPE svg [<!ENTITY one \"1\"><!ENTITY ten \"&one;0\"><!ENTITY hundred \"&ten;0\">"
       "<!ENTITY unit \"p&#x78;\">]>" +
           Svg("width=\"&hundred;&unit;\" height=\"&ten;\""),
       Size{100, 10}},
      {"utf-16.svg", Utf16(Svg("width=\"3\" height=\"4\"")), Size{3, 4}},
      {"latin-1.svg",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- \xE9 -->" +
           Svg("width=\"30\" height=\"20\""),
       Size{30, 20}},
      // Read before the bound: the root after 5 MiB of comment is past it.
      {"comment-5-MiB.svg",
       "<!--" + Repeated("x", 5 * 1024 * 1024) + "-->" + Svg("width=\"30\" height=\"20\""),
       Failure::kSizeNeedsWholeFile, false},
      // A document that declares entities is read for less: 256 KiB.
      {"entities-past-bound.svg",
       "<!DOCTYPE svg [<!ENTITY w \"30\">]><!--" + Repeated("x", 300 * 1024) + "-->" +
           Svg("width=\"&w;\" height=\"20\""),
       Failure::kSizeNeedsWholeFile, false},
      // Damaged, or not a drawing.
      {"zero-width.svg", Svg(kViewBox + "width=\"0\" height=\"20\""), Failure::kDamagedHeader},
      {"truncated.svg", "<?xml version=\"1.0\"?>\n<svg width=\"10\"", Failure::kDamagedHeader},
      {"repeated-attribute.svg", Svg("width=\"10\" height=\"10\" width=\"20\""),
       Failure::kDamagedHeader},
      {"not-xml.svg", "<hello world", Failure::kNotAPicture},
      {"bad-encoding.svg",
       "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n" +
           Svg("width=\"1\" height=\"1\" a=\"\xFF\xFE\x8E\""),
       Failure::kDamagedHeader},
      // No entity is loaded from outside, and an entity that multiplies is refused.
      {"outside-entity.svg",
       "<!DOCTYPE svg [<!ENTITY % p SYSTEM \"" + folder + "/outside.ent\"> %p;]>" +
           Svg("width=\"&w;\" height=\"5\" viewBox=\"0 0 1 1\""),
       Failure::kDamagedHeader},
      {"laughs.svg",
       "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
       "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
       "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
       "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
       "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>" +
           Svg("width=\"&i;\" height=\"5\""),
       Failure::kDamagedHeader},
      {"entities-recursive.svg",
       "<!DOCTYPE svg [<!ENTITY a \"&b;\"><!ENTITY b \"x&a;\">]>" +
           Svg("width=\"&a;\" height=\"5\""),
       Failure::kDamagedHeader},
      {"entities-too-deep.svg",
       "<!DOCTYPE svg [" + EntityChain(30) + "]>" + Svg("width=\"&e29;\" height=\"5\""),
       Failure::kDamagedHeader},
      // librsvg takes no parameter entity, even one of the DOCTYPE's own.
      {"parameter-entity.svg",
       "<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY w '30'>\"> %p;]>" +
           Svg("width=\"&w;\" height=\"5\""),
       Failure::kDamagedHeader},
      // An entity that multiplies in the content is refused after the root has been read.
      {"laughs-in-content.svg",
       "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
       "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
       "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
       "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"5\"><text>&h;</text></svg>",
       Size{6, 5}, false},
      // A style sheet that sets nothing of the size leaves the root's.
      {"style-sheet-colours.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" "
       "viewBox=\"0 0 200 100\"><style>.st0{fill:#FFFFFF;font-size:12px;stroke-width:4}</style>"
       "</svg>",
       Size{100, 50}},
      // Read from the root, past the librsvg module's budget.
      {"style-sheet-strokes-300-KiB.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
       "<style>.river{stroke-width:4}</style><!--" +
           Repeated("x", 300 * 1024) + "--></svg>",
       Size{100, 50}},
      // SVGZ, by its bytes whatever its name.
      {"compressed.svgz", Gzip(Svg("width=\"11\" height=\"12\"")), Size{11, 12}},
      {"compressed-named.svg", Gzip(kLongComment + Svg("width=\"11\" height=\"12\"")),
       Size{11, 12}},
      {"compressed-cut.svgz", Gzip(kLongComment + Svg("width=\"11\" height=\"12\"")).substr(0, 40),
       Failure::kDamagedHeader},
      {"compressed-text.svgz", Gzip("hello\n"), Failure::kNotAPicture},
      // 64 MiB of comment before the root, in 64 KiB: inflated only up to the bound.
      {"compressed-bomb.svgz",
       Gzip("<!--", Repeated(" ", 1024 * 1024), 64, "-->" + Svg("width=\"11\" height=\"12\"")),
       Failure::kSizeNeedsWholeFile, false},
  };
#if QUILLFEN_SVG_READER
  // A root that leaves the size open: the extent of what is drawn, rounded up (gdk-pixbuf's
  // loader rounds it to the nearest pixel: 20x10, 5x3), per cent of a viewport of one pixel.
  std::vector<SvgCase> drawn = {
      {"drawn-extent.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"3.2\" y=\"1\" width=\"20.3\" "
       "height=\"10.1\"/></svg>",
       Size{21, 11}},
      {"drawn-per-cent.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"3\" width=\"520%\" "
       "height=\"330%\"/></svg>",
       Size{6, 4}},
      {"drawn-stroke.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><line x2=\"10.5\" stroke=\"black\" "
       "stroke-width=\"2.2\"/></svg>",
       Size{11, 3}},
      {"draws-nothing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>",
       Failure::kDamagedHeader},
      // Style sheets that set the size, librsvg's cascade read: a <style> element's, one that
      // an entity puts in, one that an xml-stylesheet instruction names (in the test's folder,
      // beside the drawing), and one given in the instruction itself.
      {"style-sheet.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
       "<style>svg{width:500px}</style></svg>",
       Size{500, 250}},
      {"style-sheet-data.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
       "<defs><style type=\"text/css\"><![CDATA[ svg { height: 10px } ]]></style></defs></svg>",
       Size{100, 10}},
      {"style-sheet-font.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10em\" height=\"50\">"
       "<style>svg{font:20px serif}</style></svg>",
       Size{200, 50}},
      {"style-sheet-entity.svg",
       "<!DOCTYPE svg [<!ENTITY sheet \"<style>svg{width:300px}</style>\">]>"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" "
       "viewBox=\"0 0 200 100\">&sheet;</svg>",
       Size{300, 50}},
      {"style-sheet-prefixed.svg",
       "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
       "<s:style>svg{width:500px}</s:style></s:svg>",
       Size{500, 250}},
      // Its start tag across the first 64 KiB of the file (a piece of the reading).
      {"style-sheet-64-KiB-in.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\"><!--" +
           Repeated("x", 64 * 1024 - 72) + "--><style>svg{width:500px}</style></svg>",
       Size{500, 250}},
      {"style-sheet-instruction.svg",
       "<?xml-stylesheet type=\"text/css\" href=\"sheet.css\"?>\n" +
           Svg("width=\"100\" height=\"50\" viewBox=\"0 0 200 100\""),
       Size{400, 50}},
      {"style-sheet-instruction-data.svg",
       "<?xml-stylesheet type=\"text/css\" href=\"data:text/css,svg%7Bwidth:500px%7D\"?>\n" +
           Svg("width=\"100\" height=\"50\" viewBox=\"0 0 200 100\""),
       Size{500, 50}},
  };
  cases.insert(cases.end(), drawn.begin(), drawn.end());
#endif
  return cases;
}

class SvgFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = g_dir_make_tmp("quillfen-svg-XXXXXX", nullptr);
    ASSERT_NE(folder_, nullptr);
    cases_ = new std::vector<SvgCase>(Cases(folder_));
    // An entity file that a reader loading outside entities would take the width from.
    std::ofstream(Path("outside.ent")) << "<!ENTITY w \"77\">";
    // The style sheet that an xml-stylesheet instruction names.
    std::ofstream(Path("sheet.css")) << "svg{width:400px}";
    for (const SvgCase& c : *cases_) {
      std::ofstream(Path(c.name), std::ios::binary) << c.document;
    }
  }
  static void TearDownTestSuite() {
    for (const SvgCase& c : *cases_) g_remove(Path(c.name).c_str());
    g_remove(Path("outside.ent").c_str());
    g_remove(Path("sheet.css").c_str());
    g_rmdir(folder_);
    g_free(folder_);
    delete cases_;
  }

  static std::string Path(const std::string& name) { return std::string(folder_) + "/" + name; }

  static gchar* folder_;
  static std::vector<SvgCase>* cases_;
};

gchar* SvgFiles::folder_ = nullptr;
std::vector<SvgCase>* SvgFiles::cases_ = nullptr;

// Nothing that libxml2 says about a file reaches standard error, which the terminal mode keeps for
// its own reasons.
TEST_F(SvgFiles, GiveTheSizeLibrsvgRendersAt) {
  const int saved = dup(STDERR_FILENO);
  const int captured = memfd_create("stderr", MFD_CLOEXEC);
  ASSERT_GE(captured, 0);
  dup2(captured, STDERR_FILENO);
  std::vector<std::string> results;
  for (const SvgCase& c : *cases_) {
    results.push_back(Describe(picture::ReadSize(picture::LocationOfArgument(Path(c.name)))));
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  for (std::size_t i = 0; i < cases_->size(); ++i) {
    EXPECT_EQ(results[i], Describe((*cases_)[i].expected)) << (*cases_)[i].name;
  }
  EXPECT_EQ(lseek(captured, 0, SEEK_END), 0) << "something was written to standard error";
  close(captured);
}

// The size of rsvg-convert's PNG, from its header; none when it refuses.
std::optional<Size> RenderedSize(const std::string& path) {
  GError* error = nullptr;
  GSubprocess* process =
      g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                     G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                       &error, "rsvg-convert", path.c_str(), nullptr);
  GBytes* out = nullptr;
  if (process != nullptr)
    g_subprocess_communicate(process, nullptr, nullptr, &out, nullptr, &error);
  g_clear_error(&error);
  std::optional<Size> size;
  gsize length = 0;
  const auto* png =
      out != nullptr ? static_cast<const std::uint8_t*>(g_bytes_get_data(out, &length)) : nullptr;
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (length >= 24 && std::string_view(reinterpret_cast<const char*>(png), 8) == kSignature) {
    const auto be32 = [png](int at) {
      return static_cast<int>(std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
                              std::uint32_t{png[at + 2]} << 8 | png[at + 3]);
    };
    size = Size{be32(16), be32(20)};  // the header chunk's width and height
  }
  if (out != nullptr) g_bytes_unref(out);
  if (process != nullptr) g_object_unref(process);
  return size;
}

TEST_F(SvgFiles, AreRenderedAtTheSameSizeByRsvgConvert) {
  gchar* tool = g_find_program_in_path("rsvg-convert");
  if (tool == nullptr) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
  g_free(tool);
  for (const SvgCase& c : *cases_) {
    if (!c.as_librsvg) continue;
    const std::optional<Size> rendered = RenderedSize(Path(c.name));
    const Size* expected = std::get_if<Size>(&c.expected);
    EXPECT_EQ(rendered ? Describe(*rendered) : "refused",
              expected ? Describe(*expected) : "refused")
        << c.name;
  }
}

}  // namespace
}  // namespace quillfen_test

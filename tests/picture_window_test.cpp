// Pictures dropped on the window: the drop handlers get a text/uri-list as GTK hands it over
// when a file manager's drag ends, and the window shows the first picture's size and results.
// The pictures are those of tests/pictures/make_pictures.sh, in the folder QUILLFEN_PICTURES.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dialog_responder.h"
#include "tests/main_loop.h"
#include "tests/test_pictures.h"
#include "tests/window_fixture.h"

namespace quillfen_test {
namespace {

// The percent-encoding done by g_filename_to_uri lets names with spaces, angle brackets or a 0xFF
// byte travel as plain ASCII. It wants an absolute path and gives null for a relative one.
std::string UriOf(const std::string& name) {
  gchar* uri = g_filename_to_uri((PicturesFolder() + "/" + name).c_str(), nullptr, nullptr);
  // Copied before g_free, because GLib hands the string over to the caller.
  std::string result = uri;
  g_free(uri);
  return result;
}

class PictureDrop : public WindowTest {
 protected:
  // The folder is checked before the window is set up; a fatal failure here makes GoogleTest skip
  // the test body.
  void SetUp() override {
    ASSERT_FALSE(PicturesFolder().empty()) << "QUILLFEN_PICTURES is not set";
    WindowTest::SetUp();
  }

  // Entries and labels have different getters, and Label6 sits in the same list as the entries.
  // GTK keeps ownership of the text it returns, so a std::string copy survives later changes to
  // the widget.
  std::string Text(const char* name) {
    GtkWidget* widget = W(name);
    return GTK_IS_ENTRY(widget) ? gtk_entry_get_text(GTK_ENTRY(widget))
                                : gtk_label_get_text(GTK_LABEL(widget));
  }
  // The order matters: tests compare the whole vector and also index it, as with before[3] for
  // Edit4.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Label6"}) {
      texts.push_back(Text(name));
    }
    return texts;
  }

  // What GTK does with a list of URIs dropped on the widget: it hands over the data.
  void Drop(GtkWidget* widget, const std::string& uri_list) {
    GdkDragContext* context = gdk_drag_context_new();
    context->protocol = GDK_DRAG_PROTO_NONE;  // nobody to tell that the drop is done
    // Borrows the bytes of uri_list without copying them. That works because the signal runs its
    // handlers before it returns, while both the struct and the string are still alive.
    GtkSelectionData data{};
    data.selection = gdk_atom_intern_static_string("XdndSelection");
    data.target = gdk_atom_intern_static_string("text/uri-list");
    data.type = data.target;
    // Units of 8 bits, so the length below is a count of bytes.
    data.format = 8;
    data.data = reinterpret_cast<guchar*>(const_cast<char*>(uri_list.c_str()));
    data.length = static_cast<gint>(uri_list.size());
    // The arguments pass through varargs, so their types must match the signal's exactly: int for
    // the position, guint for the info and the time. GDK_CURRENT_TIME is a long, hence the
    // conversion.
    g_signal_emit_by_name(widget, "drag-data-received", context, 5, 5, &data, 0u,
                          guint{GDK_CURRENT_TIME});
    g_object_unref(context);
  }

  // Drops the list and waits until the width field shows a size.
  void DropAndWaitForSize(GtkWidget* widget, const std::string& uri_list) {
    // Read before the drop, so a change made while the signal runs also counts. The new width must
    // differ from the one shown, or the wait runs out.
    const std::string before = Text("Edit2");
    Drop(widget, uri_list);
    ASSERT_TRUE(LoopUntil([&] { return Text("Edit2") != before; }));
  }

  // Drops the list, answers the message it brings with OK, and returns what it showed.
  SeenDialog DropAndAnswerMessage(const std::string& uri_list) {
    // Set up before the drop, so that it is in place whenever the message appears. Standard output
    // is captured because a failed calculation is reported there; an empty capture shows that the
    // message was not such a report.
    DialogResponder responder(GTK_RESPONSE_OK);
    ::testing::internal::CaptureStdout();
    Drop(Form1->Window(), uri_list);
    EXPECT_TRUE(LoopUntil([&] { return responder.seen().shown; }));
    ProcessEvents();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    return responder.seen();
  }
};

TEST_F(PictureDrop, APhonesPhotoShowsUprightWithItsResultsAtOnce) {
  // At 300 dpi, 3024 x 2.54 / 300 = 25.6032 and 4032 x 2.54 / 300 = 34.1376. At 600 dpi the halves
  // 12.8016 and 17.0688 are cut to 12 and 17, and 3024 x 4032 is 12.192768 million.
  DropAndWaitForSize(Form1->Window(), UriOf("phone.jpg") + "\r\n");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{
                "300", "3024", "4032", "Размер печатаемого снимка: 25 см x 34 см",
                "Точнее: 25.6032 см x 34.1376 см",
                "Размер снимка при dpi 600 составит: 12 см x 17 см", "  Мегапиксели: 12.192768"}));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Form1->Window())),
               "Расчет размера печатаемого изображения");
}

TEST_F(PictureDrop, KeepsTheResolutionAsTyped) {
  // A fractional value shows that the text is neither replaced nor rounded. Doubled it is 301,
  // where 300 x 2.54 / 301 = 2.53 and 200 x 2.54 / 301 = 1.69 are cut to 2 and 1.
  gtk_entry_set_text(GTK_ENTRY(W("Edit1")), "150.5");
  DropAndWaitForSize(Form1->Window(), UriOf("picture.png") + "\r\n");
  EXPECT_EQ(Text("Edit1"), "150.5");
  EXPECT_EQ(Text("Edit2"), "300");
  EXPECT_EQ(Text("Edit3"), "200");
  EXPECT_EQ(Text("Edit6"), "Размер снимка при dpi 301 составит: 2 см x 1 см");
}

TEST_F(PictureDrop, OfSeveralFilesTheFirstPictureCounts) {
  // The comment, the file that is no picture and the missing file are all passed over. The TIFF is
  // 320 x 240 and picture.png 300 x 200, so taking the wrong one would show.
  DropAndWaitForSize(Form1->Window(), "# a comment line\r\n" + UriOf("text.jpg") + "\r\n" +
                                          UriOf("missing.jpg") + "\r\n" +
                                          UriOf("little-endian.tif") + "\r\n" +
                                          UriOf("picture.png") + "\r\n");
  EXPECT_EQ(Text("Edit2"), "320");
  EXPECT_EQ(Text("Edit3"), "240");
}

TEST_F(PictureDrop, TheLastDropWins) {
  // Not waited for, so the second drop arrives right behind it. A late result of 300 x 200 from
  // the first would fail the checks.
  Drop(Form1->Window(), UriOf("picture.png") + "\r\n");
  DropAndWaitForSize(Form1->Window(), UriOf("orientation-6.jpg") + "\r\n");
  EXPECT_EQ(Text("Edit2"), "100");
  EXPECT_EQ(Text("Edit3"), "400");
}

// The Calculate command runs as a click runs it: its error goes to the error report.
TEST_F(PictureDrop, CalculatesAsTheButtonDoesErrorsIncluded) {
  // The size is written although the resolution cannot be read: the calculation fails afterwards,
  // before Edit4 gets a new text.
  gtk_entry_set_text(GTK_ENTRY(W("Edit1")), "abc");
  const std::vector<std::string> before = Texts();
  DialogResponder responder(GTK_RESPONSE_OK);
  ::testing::internal::CaptureStdout();
  Drop(Form1->Window(), UriOf("picture.gif") + "\r\n");
  ASSERT_TRUE(LoopUntil([&] { return responder.seen().shown; }));
  const std::string output = ::testing::internal::GetCapturedStdout();
  // Compares the first line of the report and leaves the rest open.
  EXPECT_EQ(output.substr(0, output.find('\n')),
            "TApplication.HandleException \"abc\" is an invalid float");
  EXPECT_EQ(responder.seen().type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(Text("Edit2"), "64");
  EXPECT_EQ(Text("Edit3"), "48");
  EXPECT_EQ(Text("Edit4"), before[3]);
}

TEST_F(PictureDrop, AMessageAboutAVeryLongNameFitsTheScreen) {
  // Gives 7 + 100 x 201 = 20107 characters, far more than a message can show at once. The text may
  // scroll but must not be shortened.
  std::string uri = "file://";
  for (int i = 0; i < 100; ++i) uri += "/" + std::string(200, 'a');
  const SeenDialog dialog = DropAndAnswerMessage(uri + "\r\n");
  ASSERT_TRUE(dialog.shown);
  EXPECT_TRUE(Inside(dialog.frame, dialog.screen));
  EXPECT_TRUE(Inside(dialog.ok_button, dialog.frame));
  EXPECT_TRUE(dialog.text_fits || dialog.text_scrolls);
  EXPECT_EQ(dialog.shown_text, dialog.text);
}

// The uri has no line ending, since the test adds it; message is what follows the fixed first line
// of the dialog.
struct NoPicture {
  const char* label;
  std::string uri;
  std::string message;
};

void PrintTo(const NoPicture& c, std::ostream* out) { *out << c.label; }

class PictureDropOfNoPicture : public PictureDrop,
                               public ::testing::WithParamInterface<NoPicture> {};

TEST_P(PictureDropOfNoPicture, GetsACalmMessageAndChangesNothing) {
  // Typed before the snapshot, so the final comparison also proves that the user's resolution
  // survives.
  gtk_entry_set_text(GTK_ENTRY(W("Edit1")), "72");
  const std::vector<std::string> before = Texts();
  const SeenDialog dialog = DropAndAnswerMessage(GetParam().uri + "\r\n");
  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.title, "Quillfen");
  EXPECT_EQ(dialog.type, GTK_MESSAGE_WARNING);
  EXPECT_FALSE(dialog.markup);
  EXPECT_TRUE(dialog.ok_is_default);
  EXPECT_FALSE(dialog.has_cancel);
  EXPECT_EQ(dialog.text, "Размер снимка не удалось узнать из файла\n" + GetParam().message);
  EXPECT_EQ(dialog.shown_text, dialog.text);
  EXPECT_EQ(Texts(), before);
}

// These values are built before SetUp runs, even with the folder unset; the path then still starts
// with a slash, so UriOf gets an absolute one. The 0xFF byte is expected back as U+FFFD, and the
// right-to-left name comes between direction marks that keep the path in reading order.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureDropOfNoPicture,
    ::testing::Values(
        NoPicture{"text", UriOf("text.jpg"),
                  PicturesFolder() + "/text.jpg\n\nЭто не изображение, или изображение в формате, "
                                     "который не удаётся прочитать."},
        NoPicture{"missing, with markup in its name", UriOf("<b>missing</b> & co.jpg"),
                  PicturesFolder() + "/<b>missing</b> & co.jpg\n\nТакого файла нет."},
        NoPicture{"missing, with bytes that are not UTF-8", UriOf("missing \xff.jpg"),
                  PicturesFolder() + "/missing \uFFFD.jpg\n\nТакого файла нет."},
        NoPicture{"truncated", UriOf("truncated.jpg"),
                  PicturesFolder() + "/truncated.jpg\n\nЗаголовок изображения повреждён: файл "
                                     "испорчен или записан не до конца."},
        NoPicture{"remote", "https://example.invalid/photo.jpg",
                  "https://example.invalid/photo.jpg\n\nЭто не файл этого компьютера: "
                  "открываются только локальные файлы."},
        NoPicture{"malformed", "file:///tmp/photo.jpg#top",
                  "file:///tmp/photo.jpg#top\n\nАдрес файла записан с ошибкой."},
        NoPicture{
            "right-to-left name", UriOf("\u05D0\u05D1.jpg"),
            "\u200E\u2068" + PicturesFolder() + "/\u05D0\u05D1.jpg\u2069\n\nТакого файла нет."}));

}  // namespace
}  // namespace quillfen_test

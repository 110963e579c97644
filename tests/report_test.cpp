#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/outside_client.h"
#include "tests/window_fixture.h"

namespace quillfen_test {
namespace {

// What the error dialog showed, read while it was open.
struct SeenDialog {
  bool shown = false;
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_INFO;
  bool markup = true;
  bool ok_is_default = false;
  bool has_cancel = false;
  bool main_window_visible = false;
  GdkRectangle screen{};
  GdkRectangle frame{};      // the dialog on the screen
  GdkRectangle ok_button{};  // on the screen
  std::string shown_text;    // what the label or the text view shows
  bool text_scrolls = false;
  bool text_fits = false;         // laid out within the dialog without scrolling
  bool wording_in_order = false;  // the words after the quoted text read left to right
};

bool Inside(const GdkRectangle& inner, const GdkRectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The first visible widget of that type among widget and its descendants.
GtkWidget* FindShown(GtkWidget* widget, GType type) {
  if (!gtk_widget_get_visible(widget)) return nullptr;
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = FindShown(GTK_WIDGET(child->data), type);
  }
  g_list_free(children);
  return found;
}

std::string TextOf(GtkTextView* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  std::string result = text;
  g_free(text);
  return result;
}

// Whether the words of the message after the quoted text stand left to right on one line, and
// the message's first character at the start of its line.
bool WordingReadsInOrder(GtkLabel* label) {
  const std::string text = gtk_label_get_text(label);
  const std::size_t tail = text.rfind("\" is an invalid float.");
  if (tail == std::string::npos) return false;
  PangoLayout* layout = gtk_label_get_layout(label);
  PangoRectangle first;
  pango_layout_index_to_pos(layout, 0, &first);
  if (first.x != 0) return false;
  PangoRectangle previous{-1, 0, 0, 0};
  for (const std::size_t word : {0, 2, 5, 8, 16, 21}) {  // ", is, an, invalid, float, .
    PangoRectangle at;
    pango_layout_index_to_pos(layout, static_cast<int>(tail + word), &at);
    if (word > 0 && (at.y != previous.y || at.x <= previous.x)) return false;
    previous = at;
  }
  return true;
}

// What a responder does with the dialog once it shows.
using DialogAnswer = std::function<void(GtkDialog*)>;

DialogAnswer Respond(gint response) {
  return [response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); };
}

// Answers the next message dialog from inside its own event loop, once it is mapped.
class DialogResponder {
 public:
  explicit DialogResponder(gint response) : DialogResponder(Respond(response)) {}
  explicit DialogResponder(DialogAnswer answer) : answer_(std::move(answer)) {
    source_ = g_timeout_add(5, &DialogResponder::Poll, this);
  }
  ~DialogResponder() {
    if (source_ != 0) g_source_remove(source_);
  }
  DialogResponder(const DialogResponder&) = delete;
  DialogResponder& operator=(const DialogResponder&) = delete;

  const SeenDialog& seen() const { return seen_; }

 private:
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<DialogResponder*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* item = toplevels; item != nullptr; item = item->next) {
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        dialog = GTK_WIDGET(item->data);
      }
    }
    g_list_free(toplevels);
    if (dialog == nullptr) return TRUE;
    self->Read(dialog);
    self->source_ = 0;
    self->answer_(GTK_DIALOG(dialog));
    return FALSE;
  }

  void Read(GtkWidget* dialog) {
    seen_.shown = true;
    seen_.title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* text = nullptr;
    gboolean markup = TRUE;
    g_object_get(dialog, "text", &text, "use-markup", &markup, "message-type", &seen_.type,
                 nullptr);
    seen_.text = text;
    g_free(text);
    seen_.markup = markup;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    seen_.ok_is_default = ok != nullptr && gtk_widget_has_default(ok);
    seen_.has_cancel =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL) != nullptr;
    seen_.main_window_visible = Form1 != nullptr && gtk_widget_get_visible(Form1->Window());
    ReadGeometry(dialog, ok);
  }

  void ReadGeometry(GtkWidget* dialog, GtkWidget* ok) {
    GdkScreen* screen = gtk_widget_get_screen(dialog);
    seen_.screen = {0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(dialog), &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(dialog, &allocation);
    seen_.frame = {x, y, allocation.width, allocation.height};
    gtk_widget_get_allocation(ok, &allocation);
    seen_.ok_button = {x + allocation.x, y + allocation.y, allocation.width, allocation.height};

    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GtkWidget* label = FindShown(area, GTK_TYPE_LABEL);
    GtkWidget* view = FindShown(area, GTK_TYPE_TEXT_VIEW);
    if (view != nullptr) {
      seen_.shown_text = TextOf(GTK_TEXT_VIEW(view));
      GtkWidget* scrolled = gtk_widget_get_ancestor(view, GTK_TYPE_SCROLLED_WINDOW);
      GtkPolicyType sideways = GTK_POLICY_NEVER;
      GtkPolicyType vertical = GTK_POLICY_NEVER;
      if (scrolled != nullptr) {
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &sideways, &vertical);
      }
      const bool wraps = gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)) != GTK_WRAP_NONE;
      seen_.text_scrolls = vertical != GTK_POLICY_NEVER && (wraps || sideways != GTK_POLICY_NEVER);
      return;
    }
    ASSERT_NE(label, nullptr);
    seen_.shown_text = gtk_label_get_text(GTK_LABEL(label));
    gtk_widget_get_allocation(label, &allocation);
    GtkRequisition needed;
    gtk_widget_size_request(label, &needed);
    seen_.text_fits = allocation.height >= needed.height && allocation.width >= needed.width;
    seen_.wording_in_order = WordingReadsInOrder(GTK_LABEL(label));
  }

  DialogAnswer answer_;
  guint source_ = 0;
  SeenDialog seen_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The function named in a frame line "  $ADDRESS  name(arguments)+0xOFFSET  (module+0xOFFSET)",
// without its arguments; empty when the line names none.
std::string FunctionOfFrame(const std::string& line) {
  constexpr std::size_t kAddressEnd = 3 + 16;
  if (line.size() <= kAddressEnd + 2 || line.compare(kAddressEnd, 2, "  ") != 0 ||
      line[kAddressEnd + 2] == '(') {
    return "";
  }
  const std::string named = line.substr(kAddressEnd + 2);
  return named.substr(0, std::min(named.find('('), named.find("+0x")));
}

std::string DialogText(const std::string& message) {
  return message +
         "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

class ReportTest : public WindowTest {
 protected:
  std::string Text(const char* name) {
    GtkWidget* widget = W(name);
    return GTK_IS_ENTRY(widget) ? gtk_entry_get_text(GTK_ENTRY(widget))
                                : gtk_label_get_text(GTK_LABEL(widget));
  }
  void SetText(const char* name, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(W(name)), text.c_str());
  }
  std::vector<std::string> Outputs() {
    return {Text("Edit4"), Text("Edit5"), Text("Edit6"), Text("Label6")};
  }

  // Clicks the button, answering a dialog with OK; returns the dialog and standard output.
  SeenDialog ClickAndAnswerOk(std::string* output) {
    DialogResponder responder(GTK_RESPONSE_OK);
    ::testing::internal::CaptureStdout();
    gtk_button_clicked(GTK_BUTTON(W("Button1")));
    *output = ::testing::internal::GetCapturedStdout();
    ProcessEvents();
    return responder.seen();
  }
};

struct BadText {
  const char* label;
  std::string text;  // typed into the resolution field
  std::string message;
  const char* raised_in = "calc::ParseNumber";  // the function of the first frame
};

void PrintTo(const BadText& c, std::ostream* out) { *out << c.label; }

class ReportOfABadResolution : public ReportTest, public ::testing::WithParamInterface<BadText> {};

TEST_P(ReportOfABadResolution, ShowsTheMessageAsTypedAndChangesNoOutput) {
  SetText("Edit1", GetParam().text);
  const std::vector<std::string> before = Outputs();
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);

  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.title, "Quillfen");
  EXPECT_EQ(dialog.type, GTK_MESSAGE_ERROR);
  EXPECT_FALSE(dialog.markup);
  EXPECT_TRUE(dialog.ok_is_default);
  EXPECT_TRUE(dialog.has_cancel);
  EXPECT_EQ(dialog.text, DialogText(GetParam().message + "."));
  EXPECT_EQ(dialog.shown_text, dialog.text);
  EXPECT_TRUE(dialog.text_fits);

  const std::vector<std::string> lines = Lines(output);
  ASSERT_GE(lines.size(), 3u) << output;
  EXPECT_EQ(lines[0], "TApplication.HandleException " + GetParam().message);
  EXPECT_EQ(lines[1], "  Stack trace:");
  EXPECT_EQ(lines[2].rfind("  $", 0), 0u) << lines[2];
  // The first frame is the raising code, in this program. Functions are named where their
  // symbol is exported (one local to its file is shown by its offset only), so the first named
  // frame is the raising function or the nearest exported one that called it.
  EXPECT_NE(lines[2].find("(window_tests+0x"), std::string::npos) << lines[2];
  const auto named =
      std::ranges::find_if(lines.begin() + 2, lines.end(),
                           [](const std::string& line) { return !FunctionOfFrame(line).empty(); });
  ASSERT_NE(named, lines.end()) << output;
  EXPECT_EQ(FunctionOfFrame(*named), GetParam().raised_in) << *named;

  EXPECT_EQ(Outputs(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportOfABadResolution,
    ::testing::Values(
        BadText{"letters", "abc", "\"abc\" is an invalid float"},
        BadText{"empty", "", "\"\" is an invalid float"},
        BadText{"thousands separator", "300,5", "\"300,5\" is an invalid float"},
        BadText{"markup", "<b>&amp;</b> & <", "\"<b>&amp;</b> & <\" is an invalid float"},
        BadText{"format directives", "%s%n%x%%", "\"%s%n%x%%\" is an invalid float"},
        BadText{"Cyrillic", "триста", "\"триста\" is an invalid float"},
        BadText{"blanks kept in the message", "  3 0 0 ", "\"  3 0 0 \" is an invalid float"},
        BadText{"256 digits", std::string(256, '7'),
                "\"" + std::string(256, '7') + "\" is an invalid float"},
        BadText{"overflow while reading", "1e5000", "Floating point overflow"},
        BadText{"overflow when stored", "1e400", "Floating point overflow",
                "calc::PrintSizeCalculator::Calculate"}));

class ReportOfABidirectionalText : public ReportTest,
                                   public ::testing::WithParamInterface<BadText> {};

TEST_P(ReportOfABidirectionalText, CannotReorderTheRestOfTheMessage) {
  SetText("Edit1", GetParam().text);
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_TRUE(dialog.wording_in_order) << dialog.text;
  // Standard output keeps the text byte for byte.
  const std::string first_line = "TApplication.HandleException " + GetParam().message + "\n";
  EXPECT_EQ(output.substr(0, first_line.size()), first_line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportOfABidirectionalText,
    ::testing::Values(
        BadText{"letters", "abc", "\"abc\" is an invalid float"},
        BadText{"right-to-left override", "\u202E300 abc", "\"\u202E300 abc\" is an invalid float"},
        BadText{"embedding", "\u202Babc", "\"\u202Babc\" is an invalid float"},
        BadText{"Hebrew letters", "\u05E9\u05DC\u05D5\u05DD",
                "\"\u05E9\u05DC\u05D5\u05DD\" is an invalid float"},
        BadText{"a pop before an override", "\u2069\u202Eabc",
                "\"\u2069\u202Eabc\" is an invalid float"},
        BadText{"an isolate left open", "\u2067abc", "\"\u2067abc\" is an invalid float"},
        BadText{"right-to-left on the last of two lines", "abc\n\u05D0\u05D1",
                "\"abc\n\u05D0\u05D1\" is an invalid float"}));

struct LongText {
  const char* label;
  std::string text;
};

void PrintTo(const LongText& c, std::ostream* out) { *out << c.label; }

std::string Repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class ReportOfALongText : public ReportTest, public ::testing::WithParamInterface<LongText> {};

// However long the text, the dialog fits the screen with its buttons, and all of the text can be
// scrolled to.
TEST_P(ReportOfALongText, FitsTheScreenWithAllOfItsTextReachable) {
  SetText("Edit1", GetParam().text);
  ASSERT_EQ(Text("Edit1"), GetParam().text);
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.text, DialogText("\"" + GetParam().text + "\" is an invalid float."));
  EXPECT_TRUE(Inside(dialog.frame, dialog.screen))
      << dialog.frame.x << "," << dialog.frame.y << " " << dialog.frame.width << "x"
      << dialog.frame.height;
  EXPECT_TRUE(Inside(dialog.ok_button, dialog.screen));
  EXPECT_TRUE(Inside(dialog.ok_button, dialog.frame));
  EXPECT_EQ(dialog.shown_text, dialog.text);
  EXPECT_TRUE(dialog.text_fits || dialog.text_scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportOfALongText,
    ::testing::Values(LongText{"6000 digits", std::string(6000, '7')},
                      LongText{"20000 digits", std::string(20000, '7')},
                      LongText{"65534 digits, as many as a field holds", std::string(65534, '7')},
                      LongText{"100 lines", Repeated("1\n", 100)},
                      LongText{"2000 lines", Repeated("1\n", 2000)},
                      LongText{"32767 lines", Repeated("1\n", 32767)},
                      LongText{"long lines", Repeated(std::string(500, '7') + "\n", 100)}));

TEST_F(ReportTest, AfterOkTheNextClickWorksNormally) {
  SetText("Edit1", "abc");
  std::string output;
  ASSERT_TRUE(ClickAndAnswerOk(&output).shown);
  SetText("Edit1", "300");
  const SeenDialog none = ClickAndAnswerOk(&output);
  EXPECT_FALSE(none.shown);
  EXPECT_EQ(output, "");
  EXPECT_EQ(Text("Edit4"), "Размер печатаемого снимка: 17 см x 13 см");
}

TEST_F(ReportTest, AnOverflowAfterTwoLinesKeepsThemAndTheArithmeticRecovers) {
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  const std::vector<std::string> normal = Outputs();
  SetText("Edit6", "old line");
  SetText("Edit1", "1e308");
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.text, DialogText("Floating point overflow."));
  EXPECT_EQ(Text("Edit4"), "Размер печатаемого снимка: 0 см x 0 см");
  EXPECT_EQ(Text("Edit5"), "Точнее: 5.20192E-305 см x 3.90144E-305 см");
  EXPECT_EQ(Text("Edit6"), "old line");
  EXPECT_EQ(Text("Label6"), normal[3]);

  SetText("Edit1", "300");
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  EXPECT_EQ(Outputs(), normal);
}

TEST_F(ReportTest, AZeroResolutionRaisesNoError) {
  for (const char* width : {"2048", "0"}) {
    SetText("Edit1", "0");
    SetText("Edit2", width);
    std::string output;
    EXPECT_FALSE(ClickAndAnswerOk(&output).shown);
    EXPECT_EQ(output, "");
  }
  EXPECT_EQ(Text("Edit5"), "Точнее: Nan см x +Inf см");
}

// A form whose width field holds no number when its creation event runs.
class TBadWidthForm : public TForm1 {
 public:
  TBadWidthForm() { Edit2->SetText("abc"); }
};

TEST(FormCreation, AFailingCreationHandlerIsReportedBeforeTheWindowShows) {
  TBadWidthForm* form = nullptr;
  DialogResponder responder(GTK_RESPONSE_OK);
  ::testing::internal::CaptureStdout();
  gui::Application->CreateForm(form);
  const std::string output = ::testing::internal::GetCapturedStdout();

  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(responder.seen().shown);
  EXPECT_EQ(responder.seen().title, "Quillfen");
  EXPECT_EQ(responder.seen().text, DialogText("\"abc\" is an invalid float."));
  EXPECT_FALSE(gtk_widget_get_visible(form->Window()));
  EXPECT_EQ(Lines(output).at(0), "TApplication.HandleException \"abc\" is an invalid float");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(form->Label6->Widget())), "  Мегапиксели: ");
  EXPECT_FALSE(gui::Application->Terminated());
  gui::Application->ReleaseForms();
}

void CountMap(GtkWidget*, gpointer shown) { ++*static_cast<int*>(shown); }

// Runs in a process of its own: Cancel silences the application object for good.
TEST(FormCreationDeathTest, CancelEndsTheProgramBeforeAnyWindowAppears) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TBadWidthForm* form = nullptr;
        DialogResponder responder(GTK_RESPONSE_CANCEL);
        gui::Application->CreateForm(form);
        int shown = 0;
        g_signal_connect(form->Window(), "map", G_CALLBACK(CountMap), &shown);
        const bool dialog_seen = responder.seen().shown;
        gui::Application->Run();
        std::exit(dialog_seen && shown == 0 && gui::Application->Terminated() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// The tests below run in processes of their own: each ends the program.

TEST(ErrorDialogDeathTest, DestroyedFromOutsideItEndsTheProgramAsClosingItDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gui::Application->CreateForm(Form1);
        DialogResponder responder(
            [](GtkDialog* dialog) { DestroyFromOutside(GTK_WIDGET(dialog)); });
        Form1->Edit1->SetText("abc");
        gtk_button_clicked(GTK_BUTTON(Form1->Button1->Widget()));
        gui::Application->Run();
        std::exit(responder.seen().shown && gui::Application->Terminated() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ErrorDialogDeathTest, AnErrorWhileAReportIsOpenEndsTheProgramWithAFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gui::Application->CreateForm(Form1);
        DialogResponder responder([](GtkDialog*) {
          gui::Application->HandleException(
              std::make_exception_ptr(std::runtime_error("a second error")));
        });
        Form1->Edit1->SetText("abc");
        gtk_button_clicked(GTK_BUTTON(Form1->Button1->Widget()));
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(XErrorDeathTest, DrawingOnAWindowThatAnotherProgramDestroyedIsHarmless) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DrawOnAWindowThatIsGone();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

gboolean DestroyOnceMapped(gpointer window) {
  if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return TRUE;
  DestroyFromOutside(GTK_WIDGET(window));
  return FALSE;
}

TEST(MainWindowDeathTest, DestroyedFromOutsideItEndsTheProgramAsClosingItDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gui::Application->CreateForm(Form1);
        g_timeout_add(5, DestroyOnceMapped, Form1->Window());
        gui::Application->Run();
        std::exit(gui::Application->Terminated() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillfen_test

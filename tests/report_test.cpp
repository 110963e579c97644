/*
 * Types input into the Quillfen window or hands work to the application, lets a responder answer
 * the dialog that opens, then checks the dialog, the stack trace on standard output and the state
 * left behind. A responder is created before the action that opens a dialog, because the dialog is
 * run and answered inside that action, and what it saw is read afterwards. Window tests share a
 * fixture and the global Form1, while tests of form creation manage their own form. Tests that end
 * the program run it in a child process and judge it by its exit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/window_texts.h"
#include "tests/dialog_responder.h"
#include "tests/main_loop.h"
#include "tests/outside_client.h"
#include "tests/window_fixture.h"

namespace quillfen_test {
namespace {

// Splits at line feeds and drops them. A final line feed adds no empty last line, and an empty
// text gives no lines at all, so callers check the size before indexing.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The function named in a frame line "  $ADDRESS  name(arguments)+0xOFFSET  (module+0xOFFSET)",
// without its arguments; empty when the line names none.
std::string FunctionOfFrame(const std::string& line) {
  // Two blanks and the dollar sign, then 16 address digits, so the address ends at index 19.
  constexpr std::size_t kAddressEnd = 3 + 16;
  // The two blanks after the address are at 19 and 20 and the name starts at 21. The size check
  // comes first so that line[21] exists, and a bracket there is the module of a frame without a
  // name.
  if (line.size() <= kAddressEnd + 2 || line.compare(kAddressEnd, 2, "  ") != 0 ||
      line[kAddressEnd + 2] == '(') {
    return "";
  }
  const std::string named = line.substr(kAddressEnd + 2);
  // Cuts at whichever comes first, the arguments or the offset. A find that fails gives npos, the
  // largest value, so min picks the other one, and with neither present the rest of the line is
  // returned.
  return named.substr(0, std::min(named.find('('), named.find("+0x")));
}

// The full text a report dialog is expected to hold. The message must come with its closing full
// stop, which the dialog has and the line on standard output lacks.
std::string DialogText(const std::string& message) {
  return message + "\r\r" + std::string(window_texts::kReportChoices);
}

class ReportTest : public WindowTest {
 protected:
  // Reads an entry or a label by widget name. Anything that is not an entry is cast to a label, so
  // other kinds of widget must not be asked for.
  std::string Text(const char* name) {
    GtkWidget* widget = W(name);
    return GTK_IS_ENTRY(widget) ? gtk_entry_get_text(GTK_ENTRY(widget))
                                : gtk_label_get_text(GTK_LABEL(widget));
  }
  void SetText(const char* name, const std::string& text) {
    gtk_entry_set_text(GTK_ENTRY(W(name)), text.c_str());
  }
  // The order matters to callers that index the result: Label6 is at 3.
  std::vector<std::string> Outputs() {
    return {Text("Edit4"), Text("Edit5"), Text("Edit6"), Text("Label6")};
  }

  // Clicks the button, answering a dialog with OK; returns the dialog and standard output.
  SeenDialog ClickAndAnswerOk(std::string* output) {
    // Must be in place before the click, since gtk_button_clicked returns only after a dialog it
    // opened has been answered. Without a dialog, seen().shown stays false.
    DialogResponder responder(GTK_RESPONSE_OK);
    ::testing::internal::CaptureStdout();
    gtk_button_clicked(GTK_BUTTON(W("Button1")));
    *output = ::testing::internal::GetCapturedStdout();
    // Runs after the capture has ended, so whatever is printed by these later events does not
    // reach *output.
    ProcessEvents();
    return responder.seen();
  }
};

// One text for the resolution field and the error it must cause. The message is given without the
// full stop, which the dialog check adds.
struct BadText {
  const char* label;
  std::string text;  // typed into the resolution field
  std::string message;
  const char* raised_in = "calc::ParseNumber";  // the function of the first frame
};

// GoogleTest finds this by the argument's type and names the case by its label in failures instead
// of dumping the bytes of the struct.
void PrintTo(const BadText& c, std::ostream* out) { *out << c.label; }

class ReportOfABadResolution : public ReportTest, public ::testing::WithParamInterface<BadText> {};

TEST_P(ReportOfABadResolution, ShowsTheMessageAsTypedAndChangesNoOutput) {
  SetText("Edit1", GetParam().text);
  // Taken after the text is typed and before the click, so the comparison at the end shows only
  // what the failed calculation changed.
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
  // An assertion that stops the test, because the lines at 0, 1 and 2 are read next.
  ASSERT_GE(lines.size(), 3u) << output;
  EXPECT_EQ(lines[0], "TApplication.HandleException " + GetParam().message);
  EXPECT_EQ(lines[1], "  Stack trace:");
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(lines[2].rfind("  $", 0), 0u) << lines[2];
  // The first frame is the raising code, in this program. Functions are named where their
  // symbol is exported (one local to its file is shown by its offset only), so the first named
  // frame is the raising function or the nearest exported one that called it.
  EXPECT_NE(lines[2].find("(window_tests+0x"), std::string::npos) << lines[2];
  // Skips the message and the heading, so the search begins at the first frame.
  const auto named =
      std::ranges::find_if(lines.begin() + 2, lines.end(),
                           [](const std::string& line) { return !FunctionOfFrame(line).empty(); });
  ASSERT_NE(named, lines.end()) << output;
  EXPECT_EQ(FunctionOfFrame(*named), GetParam().raised_in) << *named;

  EXPECT_EQ(Outputs(), before);
}

// Texts that could be altered on the way to the dialog are here too: markup must appear literally,
// percent signs must not act as directives, and blanks must survive. Of the two overflows, 1e5000
// exceeds even an 80-bit extended number (about 1.2e4932), while 1e400 exceeds only a double
// (about 1.8e308). The second is therefore expected from calc::ReadNumber and not from
// calc::ParseNumber.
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
        BadText{"overflow when stored", "1e400", "Floating point overflow", "calc::ReadNumber"}));

class ReportOfABidirectionalText : public ReportTest,
                                   public ::testing::WithParamInterface<BadText> {};

// The typed text may contain direction controls, so the dialog is checked for the order in which
// its own wording appears, and the output for unchanged bytes.
TEST_P(ReportOfABidirectionalText, CannotReorderTheRestOfTheMessage) {
  SetText("Edit1", GetParam().text);
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_TRUE(dialog.wording_in_order) << dialog.text;
  // Standard output keeps the text byte for byte.
  const std::string first_line = "TApplication.HandleException " + GetParam().message + "\n";
  // If the output is shorter than the expected line, substr returns what there is, and the
  // comparison fails without an exception.
  EXPECT_EQ(output.substr(0, first_line.size()), first_line);
}

// Plain letters are the control case. A leading U+2069 would close an isolate placed around the
// text, and the U+202E after it could then act on the wording that follows. An unclosed U+2067
// would likewise reach past the end of the text.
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

// Joins the piece to itself the given number of times; zero gives an empty string.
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
  // Makes sure the field kept the whole text, line feeds included. Otherwise the dialog would be
  // tested with a shorter text than the case names.
  ASSERT_EQ(Text("Edit1"), GetParam().text);
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.text, DialogText("\"" + GetParam().text + "\" is an invalid float."));
  EXPECT_TRUE(Inside(dialog.frame, dialog.screen))
      << dialog.frame.x << "," << dialog.frame.y << " " << dialog.frame.width << "x"
      << dialog.frame.height;
  EXPECT_TRUE(Inside(dialog.ok_button, dialog.screen));
  // Checked against the frame as well as the screen: a button could lie on the screen and still be
  // cut off by its own dialog.
  EXPECT_TRUE(Inside(dialog.ok_button, dialog.frame));
  EXPECT_EQ(dialog.shown_text, dialog.text);
  EXPECT_TRUE(dialog.text_fits || dialog.text_scrolls);
}

// The longest cases are equal in characters but not in shape: 32767 lines of a digit and a line
// feed make 65534 characters, as many as the single line of digits. The last case is both long and
// wide, with 100 lines of 500 digits.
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
  // The same output string is reused, and each call overwrites it, so the empty result below
  // belongs to this click alone.
  const SeenDialog none = ClickAndAnswerOk(&output);
  EXPECT_FALSE(none.shown);
  EXPECT_EQ(output, "");
  EXPECT_EQ(Text("Edit4"), "Размер печатаемого снимка: 17 см x 13 см");
}

TEST_F(ReportTest, AnOverflowAfterTwoLinesKeepsThemAndTheArithmeticRecovers) {
  // The baseline comes from the window's starting fields. The last comparison needs them to
  // calculate the same as a resolution of 300.
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  const std::vector<std::string> normal = Outputs();
  // A marker that no calculation writes, so a change to this field would be noticed.
  SetText("Edit6", "old line");
  SetText("Edit1", "1e308");
  std::string output;
  const SeenDialog dialog = ClickAndAnswerOk(&output);
  ASSERT_TRUE(dialog.shown);
  EXPECT_EQ(dialog.text, DialogText("Floating point overflow."));
  EXPECT_EQ(Text("Edit4"), "Размер печатаемого снимка: 0 см x 0 см");
  // The first two lines were written before the overflow and are not rolled back: 2048 x 2.54 /
  // 1e308 is 5.20192E-305, and 1536 x 2.54 / 1e308 is 3.90144E-305. Rounded to whole centimetres,
  // both are 0 in Edit4.
  EXPECT_EQ(Text("Edit5"), "Точнее: 5.20192E-305 см x 3.90144E-305 см");
  EXPECT_EQ(Text("Edit6"), "old line");
  EXPECT_EQ(Text("Label6"), normal[3]);

  SetText("Edit1", "300");
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  EXPECT_EQ(Outputs(), normal);
}

// Division by zero yields a value here, not an error. A width of 2048 gives infinity and a width
// of 0 gives 0 / 0, which is Nan. The check after the loop sees the last width, with the height
// still above zero and so +Inf.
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

// Work handed to the application while one of its dialogs is open (a picture that arrives)
// waits until the dialog has closed, and runs from the main loop then, outside the dialog's
// report; of several, the latest counts.
struct DialogOpener {
  const char* label;
  // Has to return only after its dialog has closed, because the test looks at the waiting work
  // straight afterwards.
  std::function<void()> open;
};

void PrintTo(const DialogOpener& c, std::ostream* out) { *out << c.label; }

class WorkDuringADialog : public ReportTest, public ::testing::WithParamInterface<DialogOpener> {};

TEST_P(WorkDuringADialog, WaitsUntilItClosesAndTheLatestCounts) {
  std::vector<std::string> ran;
  // Starts as true so that the test fails if the responder's handler never runs.
  bool ran_while_open = true;
  DialogResponder responder([&](GtkDialog* dialog) {
    gui::Application->WhenNoDialogIsOpen([&] { ran.push_back("first"); });
    gui::Application->WhenNoDialogIsOpen([&] { ran.push_back("second"); });
    // Turns the main loop while the dialog is still open, which gives the waiting work its chance
    // to run too early.
    ProcessEvents();
    ran_while_open = !ran.empty();
    gtk_dialog_response(dialog, GTK_RESPONSE_OK);
  });
  ::testing::internal::CaptureStdout();
  GetParam().open();
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(responder.seen().shown);
  EXPECT_FALSE(ran_while_open);
  // Closing the dialog is not enough to run the work: the main loop has not turned since.
  EXPECT_TRUE(ran.empty()) << "ran before the main loop";
  ASSERT_TRUE(LoopUntil([&] { return !ran.empty(); }));
  // One more round, so that "first" would show up if it were still queued behind "second".
  ProcessEvents();
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

// The lambdas read Form1 only when called. The cases themselves are built before a window exists.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, WorkDuringADialog,
    ::testing::Values(DialogOpener{"error report",
                                   [] {
                                     Form1->Edit1->SetText("abc");
                                     Form1->Button1->Click();
                                   }},
                      DialogOpener{"message", [] { gui::Application->ShowMessage("a message"); }}));

TEST_F(ReportTest, WorkWithoutADialogRunsAtOnce) {
  bool ran = false;
  gui::Application->WhenNoDialogIsOpen([&] { ran = true; });
  // No events are processed in between, so the work must have run before WhenNoDialogIsOpen
  // returned.
  EXPECT_TRUE(ran);
}

// The error of work that waited for a report is reported as any other, and the program goes on.
TEST_F(ReportTest, AnErrorOfWorkThatWaitedGetsAReportOfItsOwn) {
  SetText("Edit1", "abc");
  // Held by pointer so that it can be removed before the second dialog. If it answered that one
  // too, its handler would hand over another failing piece of work.
  auto first = std::make_unique<DialogResponder>([](GtkDialog* dialog) {
    gui::Application->WhenNoDialogIsOpen([] { throw std::runtime_error("a later error"); });
    gtk_dialog_response(dialog, GTK_RESPONSE_OK);
  });
  ::testing::internal::CaptureStdout();
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  ASSERT_TRUE(first->seen().shown);
  first.reset();
  DialogResponder second(GTK_RESPONSE_OK);
  // The waiting work throws from this loop, so the second responder has to exist already. The
  // capture stays open until afterwards, which is why both reports are counted below.
  EXPECT_TRUE(LoopUntil([&] { return second.seen().shown; }));
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::ranges::count_if(lines,
                                  [](const std::string& line) {
                                    return line.starts_with("TApplication.HandleException");
                                  }),
            2);
  EXPECT_EQ(second.seen().text, DialogText("a later error."));
  EXPECT_FALSE(gui::Application->Terminated());
}

// Work that still waits when the forms go (the program ends) is dropped: it may refer to them.
TEST_F(ReportTest, WaitingWorkGoesWithTheForms) {
  bool ran = false;
  DialogResponder responder([&](GtkDialog* dialog) {
    gui::Application->WhenNoDialogIsOpen([&] { ran = true; });
    gtk_dialog_response(dialog, GTK_RESPONSE_OK);
  });
  gui::Application->ShowMessage("a message");
  ASSERT_TRUE(responder.seen().shown);
  // Called before the main loop turns again, while the work is still waiting. The events processed
  // afterwards would run it if it had been kept.
  gui::Application->ReleaseForms();
  // The form is released, so the global must not go on pointing at it.
  Form1 = nullptr;
  ProcessEvents();
  EXPECT_FALSE(ran);
}

// A form whose width field holds no number when its creation event runs.
class TBadWidthForm : public TForm1 {
 public:
  // The constructor finishes before the creation event, so the handler already finds "abc" in the
  // field.
  TBadWidthForm() { Edit2->SetText("abc"); }
};

TEST(FormCreation, AFailingCreationHandlerIsReportedBeforeTheWindowShows) {
  TBadWidthForm* form = nullptr;
  DialogResponder responder(GTK_RESPONSE_OK);
  ::testing::internal::CaptureStdout();
  gui::Application->CreateForm(form);
  const std::string output = ::testing::internal::GetCapturedStdout();

  // The form is handed back even though its creation handler failed, and it stays usable for the
  // checks below.
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(responder.seen().shown);
  EXPECT_EQ(responder.seen().title, "Quillfen");
  EXPECT_EQ(responder.seen().text, DialogText("\"abc\" is an invalid float."));
  EXPECT_FALSE(gtk_widget_get_visible(form->Window()));
  EXPECT_EQ(Lines(output).at(0), "TApplication.HandleException \"abc\" is an invalid float");
  // The label still has its design text, because the handler failed before writing a result to it.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(form->Label6->Widget())), "  Мегапиксели: ");
  EXPECT_FALSE(gui::Application->Terminated());
  // There is no window fixture here, so the test releases the form it created.
  gui::Application->ReleaseForms();
}

// Adds one to the int passed as signal data, which must outlive the connection's use.
void CountMap(GtkWidget*, gpointer shown) { ++*static_cast<int*>(shown); }

// Runs in a process of its own: Cancel silences the application object for good.
TEST(FormCreationDeathTest, CancelEndsTheProgramBeforeAnyWindowAppears) {
  // In this style the child starts the test program afresh instead of continuing from a fork, so
  // it inherits no GTK state from earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Run has to return by itself, since Cancel has already ended the application. Exit code 0 needs
  // the dialog seen, no mapping of the window during Run and a terminated application; 3 means
  // that one of them failed.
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
  // The handler sends no response and destroys the dialog's window instead. The click must still
  // return, and Run after it, for the exit code to be reached.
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
          // Reports a second error from inside the first report, whose dialog is still unanswered.
          // The process is expected to end with code 1 in this call, so exit code 3 is reached
          // only if the program carried on.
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
  // Reaching the exit with 0 is the whole check: an X error that ended the process would give
  // another result.
  EXPECT_EXIT(
      {
        DrawOnAWindowThatIsGone();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A GLib timeout callback: TRUE keeps it polling until the window is on the screen, and FALSE
// removes it, so it does not run again with a destroyed window.
gboolean DestroyOnceMapped(gpointer window) {
  if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return TRUE;
  DestroyFromOutside(GTK_WIDGET(window));
  return FALSE;
}

TEST(MainWindowDeathTest, DestroyedFromOutsideItEndsTheProgramAsClosingItDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The timer fires only inside Run, so the window is destroyed while the main loop is running,
  // and Run must then return.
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

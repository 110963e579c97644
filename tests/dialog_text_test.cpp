/*
 * Checks the exact string that DialogText builds from an error report and a choice text: the
 * message, one closing period, two carriage returns, then the choices. The table of typed texts
 * covers the part between the quotes, which stays as typed or is isolated line by line when it
 * holds right-to-left letters or directional controls. The plain test after it covers reports that
 * quote nothing.
 */
#include "gui/dialog_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace gui {
namespace {

// The choices come from the application; any text shows where they go.
constexpr std::string_view kChoiceText = "OK or Cancel?";
// Repeats the wording of kChoiceText behind two carriage returns, so the two constants must change
// together.
constexpr const char* kChoices = "\r\rOK or Cancel?";

// The report of a text that is not a number, as the calculator raises it.
ErrorReport InvalidFloat(const std::string& text) {
  // The last pair marks the typed text within the message, in bytes: 1 steps over the opening
  // quote, so abc gives {1, 3}. The tests of messages that quote nothing leave this pair empty.
  return {"\"" + text + "\" is an invalid float", {}, {1, text.size()}};
}

struct DialogCase {
  const char* label;
  std::string typed;
  // An isolated line is LRM, FSI, the text, PDI. Each unmatched PDI in the text adds an FSI in
  // front, and each isolate left open adds a PDI behind: two stray pops and an open U+2067 give
  // three FSI before the text and two PDI after it.
  std::string shown;  // between the quotes of the dialog's first line
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.label; }

class TypedTextInTheDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(TypedTextInTheDialog, IsShownAsTypedOrIsolated) {
  EXPECT_EQ(DialogText(InvalidFloat(GetParam().typed), kChoiceText),
            "\"" + GetParam().shown + "\" is an invalid float." + kChoices);
}

// Marks: LRM U+200E, FSI U+2068, PDI U+2069.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextInTheDialog,
    ::testing::Values(
        DialogCase{"letters", "abc", "abc"}, DialogCase{"empty", "", ""},
        DialogCase{"markup and format directives", "<b>&amp;</b>%n%s", "<b>&amp;</b>%n%s"},
        DialogCase{"Cyrillic", "триста", "триста"},
        DialogCase{"Arabic-Indic digits", "\u0663\u0660\u0660", "\u0663\u0660\u0660"},
        DialogCase{"lines", "1\n2\r\n3", "1\n2\r\n3"},
        DialogCase{"right-to-left override", "\u202E300 abc", "\u200E\u2068\u202E300 abc\u2069"},
        DialogCase{"embedding", "\u202Babc", "\u200E\u2068\u202Babc\u2069"},
        DialogCase{"Hebrew letters", "\u05E9\u05DC\u05D5\u05DD",
                   "\u200E\u2068\u05E9\u05DC\u05D5\u05DD\u2069"},
        DialogCase{"Arabic letters", "\u0644\u0627", "\u200E\u2068\u0644\u0627\u2069"},
        DialogCase{"right-to-left mark", "300\u200F", "\u200E\u2068300\u200F\u2069"},
        DialogCase{"left-to-right mark", "\u200E300", "\u200E\u2068\u200E300\u2069"},
        DialogCase{"a pop that would close the isolate", "\u2069\u202Eabc",
                   "\u200E\u2068\u2068\u2069\u202Eabc\u2069"},
        DialogCase{"a stray pop before text", "\u2069abc", "\u200E\u2068\u2068\u2069abc\u2069"},
        DialogCase{"stray pops and an isolate left open", "\u2069\u2069\u2067abc",
                   "\u200E\u2068\u2068\u2068\u2069\u2069\u2067abc\u2069\u2069"},
        DialogCase{"an isolate left open", "\u2067abc", "\u200E\u2068\u2067abc\u2069\u2069"},
        DialogCase{"a balanced isolate", "\u2067abc\u2069", "\u200E\u2068\u2067abc\u2069\u2069"},
        DialogCase{"each line on its own", "abc\r\n\u05D0\u2069\n",
                   "\u200E\u2068abc\u2069\r\n\u200E\u2068\u2068\u05D0\u2069\u2069\n"
                   "\u200E\u2068\u2069"},
        DialogCase{"bytes that are not UTF-8 beside an override", "\xff\u202E",
                   "\u200E\u2068\uFFFD\u202E\u2069"}),
    [](const auto& param_info) {
      std::string name = param_info.param.label;
      // GoogleTest takes only letters, digits and underscores in these names, and labels must
      // still differ after the replacement. The cast keeps isalnum defined for bytes that are
      // negative as char.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(DialogText, KeepsOtherMessagesAndEndsThemWithOnePeriod) {
  EXPECT_EQ(DialogText({"Floating point overflow", {}, {}}, kChoiceText),
            std::string("Floating point overflow.") + kChoices);
  EXPECT_EQ(DialogText({"Ends in a period.", {}, {}}, kChoiceText),
            std::string("Ends in a period.") + kChoices);
  // An empty message gets no period, just the choices.
  EXPECT_EQ(DialogText({"", {}, {}}, kChoiceText), kChoices);
  // A message that quotes nothing is never touched, whatever it holds.
  EXPECT_EQ(DialogText({"\u202Eabc", {}, {}}, kChoiceText), std::string("\u202Eabc.") + kChoices);
}

}  // namespace
}  // namespace gui

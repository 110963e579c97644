// What the command line leaves for the program once the options are taken.
#include "gui/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui {
namespace {

// Runs ParseCommandLine on argument lists built in memory and compares the arguments and error
// text it returns. The parameterized test takes its rows from the suite below, while the second
// test loops over its own rows with other-mode options added. Both build an argv the same way:
// strings first, then pointers into them, then a closing null.
struct CommandLineCase {
  std::vector<std::string> given;      // after the program's name
  std::vector<std::string> arguments;  // expected
  std::string error;                   // expected
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandLineCase. The quotes show where a word with a space, such as 'b c.jpg', begins and ends.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
  for (const std::string& word : c.given) *out << "'" << word << "' ";
}

class ProgramArguments : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ProgramArguments, AreTheNonOptionsInOrderWithoutTheEndOfOptions) {
  std::vector<std::string> words = {"quillfen"};
  words.insert(words.end(), GetParam().given.begin(), GetParam().given.end());
  // These point into the strings of words, so words must be complete before this loop and
  // unchanged until the parse is over.
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  // The closing null is not counted: for "--" and "-x.png", argc is 3 and pointers holds 4
  // entries.
  int argc = static_cast<int>(words.size());
  // The parser takes the address of argv, so it needs a variable of its own rather than the
  // vector's data().
  char** argv = pointers.data();
  const CommandLine command_line =
      ParseCommandLine(&argc, &argv, {.parameters = "[PICTURE…]", .version = "quillfen 1"});
  EXPECT_EQ(command_line.arguments, GetParam().arguments);
  EXPECT_EQ(command_line.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ProgramArguments,
    ::testing::Values(
        CommandLineCase{{"a.png", "b c.jpg"}, {"a.png", "b c.jpg"}, ""},
        CommandLineCase{{"img:1.png", "file:///tmp/a.jpg"}, {"img:1.png", "file:///tmp/a.jpg"}, ""},
        // "--" ends the options, whatever follows it, and is not an argument itself; a second
        // one is.
        CommandLineCase{{"--", "-x.png"}, {"-x.png"}, ""},
        CommandLineCase{{"a.png", "--", "b.png"}, {"a.png", "b.png"}, ""},
        CommandLineCase{{"--", "--version", "--"}, {"--version", "--"}, ""},
        CommandLineCase{{"--"}, {}, ""}, CommandLineCase{{"-"}, {"-"}, ""},
        // Bytes that are not UTF-8 stay as the file system has them.
        CommandLineCase{{"\xff.jpg"}, {"\xff.jpg"}, ""},
        CommandLineCase{{"--name=x", "a.png"}, {"a.png"}, ""},
        CommandLineCase{{"-x.png"}, {}, "Unknown option -x.png"}));

// The options of the program's other mode: refused here, each with its name and any value.
TEST(OtherModeOptions, AreRefusedByName) {
  const OtherModeOption options[] = {{.name = "sizes", .help = "Other mode"},
                                     {.name = "dpi", .argument = "DPI", .help = "Its value"},
                                     {.name = "recursive", .short_name = 'r', .help = "A flag"}};
  // The first row spells out the pair type, and the braced rows take theirs from it. An expected
  // error names the option as typed, without its value: "--dpi=72" gives "--dpi", and "-r" is not
  // turned into "--recursive". After "--", "--sizes" is a plain word and gives no error.
  for (const auto& [given, error] : {std::pair<std::vector<std::string>, std::string>{
                                         {"--dpi", "72", "a.png"}, "--dpi works only there"},
                                     {{"a.png", "--dpi=72"}, "--dpi works only there"},
                                     {{"-r", "a.png"}, "-r works only there"},
                                     {{"a.png", "--", "--sizes"}, ""}}) {
    std::vector<std::string> words = {"quillfen"};
    words.insert(words.end(), given.begin(), given.end());
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    char** argv = pointers.data();
    const CommandLine command_line = ParseCommandLine(&argc, &argv,
                                                      {.parameters = "[PICTURE…]",
                                                       .version = "quillfen 1",
                                                       .other_mode_options = options,
                                                       .other_mode_refusal = " works only there"});
    // The label is the row's first word, so no row may be empty.
    EXPECT_EQ(command_line.error, error) << given[0];
  }
}

}  // namespace
}  // namespace gui

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/exit_status.h"
#include "app/sizes/command_line.h"
#include "app/sizes/requested.h"
#include "app/sizes/run.h"
#include "app/sizes/texts.h"
#include "app/terminal.h"
#include "app/window_texts.h"
#include "calc/extended_math.h"
#include "embedded/main_icon.h"
#include "gui/application.h"
#include "gui/command_line.h"
#include "gui/diagnostic_output.h"
#include "gui/gtk.h"
#include "picture/library_messages.h"
#include "picture/library_readers.h"
#include "picture/location.h"

namespace {

constexpr std::string_view kProgram = "quillfen";

}  // namespace

int main(int argc, char** argv) {
  // The help's usage line and the window's class name the one command, not this program's file
  // (the same when the command runs it in its place; under an emulator it is run itself).
  g_set_prgname(std::string(kProgram).c_str());
  // Installed beside the reader modules, as the one command `quillfen` runs it.
  picture::FindModulesBesideProgram();
  const std::string version = sizes::texts::VersionLine(kProgram, QUILLFEN_VERSION);
  // The terminal mode is told apart first: it opens no display and starts nothing of GTK. It
  // sees to its standard streams itself, as a closed standard output is an error there.
  if (sizes::Requested(argc, argv)) return sizes::Main(argc, argv, kProgram, version);
  // No later connection (the X server's, say) may take a closed stream's number and receive the
  // diagnostic lines.
  terminal::KeepStandardStreamsOpen(STDIN_FILENO, STDERR_FILENO);
  // The diagnostic lines must not end the program when standard output is a closed pipe.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<gui::OtherModeOption> sizes_options;
  for (const sizes::texts::Option& option : sizes::texts::kOptions) {
    sizes_options.push_back({.name = option.name,
                             .short_name = option.short_name,
                             .argument = option.argument,
                             .help = option.help});
  }
  const std::array resolution_option = {gui::ValueOption{.name = sizes::texts::kDpi.name,
                                                         .argument = sizes::texts::kDpi.argument,
                                                         .help = sizes::texts::kDpi.help}};
  const gui::CommandLine command_line =
      gui::ParseCommandLine(&argc, &argv,
                            {.parameters = window_texts::kCommandLineParameters,
                             .summary = window_texts::kCommandLineSummary,
                             .version = version,
                             .version_help = sizes::texts::kVersionHelp,
                             .value_options = resolution_option,
                             .other_mode_options = sizes_options,
                             .other_mode_refusal = sizes::texts::kOnlyWithSizes});
  if (!command_line.error.empty()) {
    // GLib's message repeats the option as given, which may come from a file's name.
    const std::string refusal =
        sizes::texts::CommandLineRefusal(kProgram, terminal::ShownOnTerminal(command_line.error));
    std::fwrite(refusal.data(), 1, refusal.size(), stderr);
    return StatusCode(ExitStatus::kFailure);
  }
  // Without a display it says so and exits with status 1.
  gtk_init(&argc, &argv);

  calc::UseExtendedArithmetic();
  gui::Application->Title = "Quillfen";
  gui::Application->ReportChoices = window_texts::kReportChoices;
  // What a picture's libraries log while it is read on the worker belongs to that reading.
  gui::OfferToolkitMessagesFirstTo(picture::KeptLibraryMessages::Keep);
  gui::Application->Initialize(embedded::kMainIcon);
  gui::Application->CreateForm(Form1);
  // The resolution asked for goes into its field as typed there.
  if (Form1 != nullptr && command_line.values[0]) Form1->Edit1->SetText(*command_line.values[0]);
  if (Form1 != nullptr && !command_line.arguments.empty()) {
    std::vector<picture::Location> places;
    for (const std::string& argument : command_line.arguments) {
      places.push_back(picture::LocationOfArgument(argument));
    }
    Form1->OpenPictures(std::move(places));
  }
  gui::Application->Run();
  return StatusCode(ExitStatus::kSuccess);
}

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/window_texts.h"
#include "calc/extended_math.h"
#include "embedded/main_icon.h"
#include "gui/application.h"
#include "gui/command_line.h"
#include "gui/gtk.h"
#include "picture/location.h"

namespace {

// A standard stream that was closed when the program started is opened on /dev/null, so that
// no later connection (the X server's, say) takes its number and receives the diagnostic lines.
void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null != -1 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

constexpr std::string_view kProgram = "quillfen";

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  // The diagnostic lines must not end the program when standard output is a closed pipe.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string version = window_texts::VersionLine(kProgram, QUILLFEN_VERSION);
  const gui::CommandLine command_line =
      gui::ParseCommandLine(&argc, &argv,
                            {.parameters = window_texts::kCommandLineParameters,
                             .summary = window_texts::kCommandLineSummary,
                             .version = version,
                             .version_help = window_texts::kVersionHelp});
  if (!command_line.error.empty()) {
    const std::string refusal = window_texts::CommandLineRefusal(kProgram, command_line.error);
    std::fwrite(refusal.data(), 1, refusal.size(), stderr);
    return EXIT_FAILURE;
  }
  // Without a display it says so and exits with status 1.
  gtk_init(&argc, &argv);

  calc::UseExtendedArithmetic();
  gui::Application->Title = "Quillfen";
  gui::Application->ReportChoices = window_texts::kReportChoices;
  gui::Application->Initialize(embedded::kMainIcon);
  gui::Application->CreateForm(Form1);
  if (Form1 != nullptr && !command_line.arguments.empty()) {
    std::vector<picture::Location> places;
    for (const std::string& argument : command_line.arguments) {
      places.push_back(picture::LocationOfArgument(argument));
    }
    Form1->OpenPictures(std::move(places));
  }
  gui::Application->Run();
  return 0;
}

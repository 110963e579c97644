#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "app/Unit1.h"
#include "calc/extended_math.h"
#include "embedded/main_icon.h"
#include "gui/application.h"
#include "gui/gtk.h"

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

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsOpen();
  // The diagnostic lines must not end the program when standard output is a closed pipe.
  std::signal(SIGPIPE, SIG_IGN);
  // Takes GTK's own options; without a display it says so and exits with status 1.
  gtk_init(&argc, &argv);

  calc::UseExtendedArithmetic();
  gui::Application->Title = "Quillfen";
  gui::Application->Initialize(embedded::kMainIcon);
  gui::Application->CreateForm(Form1);
  gui::Application->Run();
  return 0;
}

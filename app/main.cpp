#include <csignal>
#include <span>

#include "app/Unit1.h"
#include "gui/application.h"
#include "gui/gtk.h"

namespace embedded {
extern const std::span<const unsigned char> kMainIcon;
}

int main(int argc, char** argv) {
  // The diagnostic lines must not end the program when standard output is a closed pipe.
  std::signal(SIGPIPE, SIG_IGN);
  // Takes GTK's own options; without a display it says so and exits with status 1.
  gtk_init(&argc, &argv);

  gui::Application->Title = "Quillfen";
  gui::Application->Initialize(embedded::kMainIcon);
  gui::Application->CreateForm(Form1);
  gui::Application->Run();
  return 0;
}

// The window tests share one toolkit and one application object, as the program does.
#include <gtest/gtest.h>

#include <span>

#include "gui/application.h"
#include "gui/gtk.h"

namespace embedded {
extern const std::span<const unsigned char> kMainIcon;
}

int main(int argc, char** argv) {
  // The accessibility toolkit, as assistive technology loads it.
  g_setenv("GTK_MODULES", "gail", FALSE);
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  gui::Application->Title = "Quillfen";
  gui::Application->Initialize(embedded::kMainIcon);
  return RUN_ALL_TESTS();
}

// The window tests share one toolkit and one application object, as the program does.
#include <gtest/gtest.h>

#include "app/window_texts.h"
#include "calc/extended_math.h"
#include "embedded/main_icon.h"
#include "gui/application.h"
#include "gui/gtk.h"

int main(int argc, char** argv) {
  // The accessibility toolkit, as assistive technology loads it.
  g_setenv("GTK_MODULES", "gail", FALSE);
  gtk_init(&argc, &argv);
  calc::UseExtendedArithmetic();
  ::testing::InitGoogleTest(&argc, argv);
  gui::Application->Title = "Quillfen";
  gui::Application->ReportChoices = window_texts::kReportChoices;
  gui::Application->Initialize(embedded::kMainIcon);
  return RUN_ALL_TESTS();
}

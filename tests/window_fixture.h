// The real window, built in-process on an X server (the tests run under Xvfb).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/Unit1.h"
#include "gui/application.h"
#include "gui/gtk.h"

namespace quillfen_test {

inline void ProcessEvents() {
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_window_process_all_updates();
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    for (int i = 0; i < 200 && !gtk_widget_get_mapped(Form1->Window()); ++i) {
      ProcessEvents();
      g_usleep(5000);
    }
    ProcessEvents();
  }

  void TearDown() override {
    gui::Application->ReleaseForms();
    Form1 = nullptr;
    ProcessEvents();
  }

  GtkWidget* Focused() const { return gtk_window_get_focus(GTK_WINDOW(Form1->Window())); }
  GtkWidget* W(std::string_view name) const { return Form1->FindControl(name).Widget(); }

  void Key(guint keyval, GdkModifierType modifiers = GdkModifierType(0)) {
    GdkWindow* window = gtk_widget_get_window(Form1->Window());
    gdk_test_simulate_key(window, -1, -1, keyval, modifiers, GDK_KEY_PRESS);
    ProcessEvents();
    gdk_test_simulate_key(window, -1, -1, keyval, modifiers, GDK_KEY_RELEASE);
    ProcessEvents();
  }

  // A left click in the text area of a field.
  void Click(GtkWidget* entry, int x = 5) {
    GdkWindow* text_area = GTK_ENTRY(entry)->text_area;
    gdk_test_simulate_button(text_area, x, 5, 1, GdkModifierType(0), GDK_BUTTON_PRESS);
    ProcessEvents();
    gdk_test_simulate_button(text_area, x, 5, 1, GdkModifierType(0), GDK_BUTTON_RELEASE);
    ProcessEvents();
  }

  std::pair<int, int> Selection(GtkWidget* entry) const {
    int start = 0;
    int end = 0;
    gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end);
    return {start, end};
  }

  // The colour of one pixel of the client area.
  gui::Color Pixel(int x, int y) const {
    GtkWidget* client = gtk_bin_get_child(GTK_BIN(Form1->Window()));
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, gtk_widget_get_window(client),
                                                     nullptr, x, y, 0, 0, 1, 1);
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    const gui::Color color{p[0], p[1], p[2]};
    g_object_unref(pixbuf);
    return color;
  }
};

}  // namespace quillfen_test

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

// Sets the flag that it is given (a timeout's or a signal's handler).
inline gboolean SetFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return FALSE;
}
inline gboolean SetFlagOnEvent(GtkWidget*, GdkEvent*, gpointer flag) { return SetFlag(flag); }

// Runs the main loop, blocking until events come, until the condition holds; false if it did
// not within a minute, which only a fault reaches.
template <class Condition>
bool WaitForEvents(Condition condition) {
  bool too_late = false;
  const guint timeout = g_timeout_add_seconds(60, SetFlag, &too_late);
  while (!condition() && !too_late) g_main_context_iteration(nullptr, TRUE);
  if (!too_late) g_source_remove(timeout);
  return !too_late;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    // GTK counts the window mapped once it asks the X server to map it; the X server's
    // MapNotify, which GTK hands on as "map-event", says that it is.
    bool mapped = false;
    const gulong handler =
        g_signal_connect(Form1->Window(), "map-event", G_CALLBACK(SetFlagOnEvent), &mapped);
    Form1->Show();
    const bool in_time = WaitForEvents([&] { return mapped; });
    g_signal_handler_disconnect(Form1->Window(), handler);
    ASSERT_TRUE(in_time) << "the X server did not map the window within a minute";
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

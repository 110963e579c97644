// Kept apart from the tests: the X headers define names such as Button1.
#include "tests/outside_client.h"

#include <gdk/gdkx.h>

#include "gui/gtk.h"

namespace quillfen_test {

// Through a connection of its own, as another client would.
void DestroyFromOutside(GtkWidget* window) {
  const Window id = GDK_WINDOW_XID(gtk_widget_get_window(window));
  Display* other_client = XOpenDisplay(gdk_display_get_name(gdk_display_get_default()));
  XDestroyWindow(other_client, id);
  XCloseDisplay(other_client);
}

}  // namespace quillfen_test

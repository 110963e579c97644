// Kept apart from the tests: the X headers define names such as Button1.
#include "tests/outside_client.h"

#include <gdk/gdkx.h>

#include "gui/gtk.h"

namespace quillfen_test {

namespace {

// Through a connection of its own, as another client would.
void DestroyFromOutside(Window window) {
  Display* other_client = XOpenDisplay(gdk_display_get_name(gdk_display_get_default()));
  XDestroyWindow(other_client, window);
  XCloseDisplay(other_client);
}

}  // namespace

void DestroyFromOutside(GtkWidget* window) {
  DestroyFromOutside(GDK_WINDOW_XID(gtk_widget_get_window(window)));
}

void DrawOnAWindowThatIsGone() {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XSync(display, False);
  DestroyFromOutside(window);
  XClearWindow(display, window);
  XDrawPoint(display, window, DefaultGC(display, DefaultScreen(display)), 1, 1);
  XSync(display, False);
}

}  // namespace quillfen_test

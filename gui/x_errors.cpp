#include "gui/x_errors.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace gui {

namespace {

// The X Rendering Extension's error for a picture that is gone or was never made.
constexpr int kRenderBadPicture = 1;

XErrorHandler toolkit_handler = nullptr;
int render_bad_picture = -1;

// A window that is gone fails every request on it, and then every request on what could not be
// made for it: the pixmaps, graphics contexts and pictures that drawing on it needs.
bool AboutAWindowThatIsGone(int code) {
  return code == BadWindow || code == BadDrawable || code == BadPixmap || code == BadGC ||
         code == render_bad_picture;
}

int HandleError(Display* display, XErrorEvent* error) {
  if (AboutAWindowThatIsGone(error->error_code)) return 0;
  return toolkit_handler != nullptr ? toolkit_handler(display, error) : 0;
}

}  // namespace

void IgnoreErrorsAboutWindowsThatAreGone() {
  if (toolkit_handler != nullptr) return;
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (XQueryExtension(gdk_x11_get_default_xdisplay(), "RENDER", &opcode, &first_event,
                      &first_error)) {
    render_bad_picture = first_error + kRenderBadPicture;
  }
  toolkit_handler = XSetErrorHandler(HandleError);
}

}  // namespace gui

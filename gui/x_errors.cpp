#include "gui/x_errors.h"

#include <X11/Xlib.h>

namespace gui {

namespace {

XErrorHandler toolkit_handler = nullptr;

int HandleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return toolkit_handler != nullptr ? toolkit_handler(display, error) : 0;
}

}  // namespace

void IgnoreErrorsAboutWindowsThatAreGone() {
  if (toolkit_handler != nullptr) return;
  toolkit_handler = XSetErrorHandler(HandleError);
}

}  // namespace gui

// The modal dialog of the error report.
#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace gui {

// Shows text, literally, in an error dialog with OK (the default) and Cancel over parent (or
// none), and waits for the answer: true for OK. Closing the dialog in any other way, or its
// destruction by another program, counts as Cancel. However long the text, the dialog fits the
// screen, and all of the text can be scrolled to.
bool AskToGoOn(GtkWindow* parent, const std::string& title, const std::string& text);

}  // namespace gui

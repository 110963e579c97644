// The modal message dialogs: the error report's, and a plain message.
#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace gui {

// Shows text, literally, in an error dialog with OK (the default) and Cancel over parent (or
// none), and waits for the answer: true for OK. Closing the dialog in any other way, or its
// destruction by another program, counts as Cancel. However long the text, the dialog fits the
// screen, and all of the text can be scrolled to.
bool AskToGoOn(GtkWindow* parent, const std::string& title, const std::string& text);

// Shows text, literally, in a warning dialog with OK over parent (or none), fitted to the screen
// in the same way, and waits until it is closed in any way.
void ShowMessage(GtkWindow* parent, const std::string& title, const std::string& text);

}  // namespace gui

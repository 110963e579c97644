// What another X client can do to the program's windows.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace quillfen_test {

// Destroys the window's X window, as xdotool windowclose does.
void DestroyFromOutside(GtkWidget* window);

}  // namespace quillfen_test

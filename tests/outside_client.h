// What another X client can do to the program's windows.
#pragma once

typedef struct _GtkWidget GtkWidget;

namespace quillfen_test {

// Destroys the window's X window, as xdotool windowclose does.
void DestroyFromOutside(GtkWidget* window);

// Has the toolkit's connection draw on a window that another client has destroyed, as happens
// when it draws before it hears of the destruction, and waits for the X server's answer.
void DrawOnAWindowThatIsGone();

}  // namespace quillfen_test

// How the program takes the X server's complaints about its own windows.
#pragma once

namespace gui {

// Another program can destroy the program's windows at any moment (xdotool windowclose does),
// and until the toolkit hears of it, it draws on windows that are gone. The X server's errors
// about such windows, and about what could not be made for drawing on them, are ignored; every
// other error goes to the toolkit as before. Call once the toolkit has opened the display.
void IgnoreErrorsAboutWindowsThatAreGone();

}  // namespace gui

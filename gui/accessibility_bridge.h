// When the bridge to the accessibility bus (the atk-bridge module) passes the toolkit's events on
// to screen readers. It does so only while it knows of one: a program that has just started
// learns of them from the accessibility registry's answer, which on a busy machine comes after
// its window has been shown, has become active and has given its field the focus. What happened
// before is lost, and the screen reader would hear nothing of the window, or its field without
// its title.
#pragma once

namespace gui {

// From here on, the bridge's start is noted, and the active window then reports again that it is
// active (to the bridge, and to what waits on its "is-active") and where its focus is. Only with
// an accessibility toolkit loaded, before the main loop first runs; once is enough, more do
// nothing.
void WatchAccessibilityBridge();

// Whether the bridge passes events on now; true when the start is not watched, so that nothing
// waits for what cannot be told.
bool AccessibilityBridgeListens();

}  // namespace gui

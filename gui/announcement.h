// What a screen reader speaks of its own accord, the focus staying where it is: the window's
// status, a status bar that holds one notification, neither with any size or text on screen.
// Each Say shows the notification anew under the text as its name; screen readers speak a
// notification that is shown (Orca 43 does so for any program, with the text alone when the
// notification is in a status bar) and keep it in their list of notifications.
#pragma once

#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace gui {

class Announcement {
 public:
  // Puts the status into the container, when an accessibility toolkit is loaded (without one,
  // nobody would hear it, and Say does nothing).
  Announcement(GtkWidget* container, std::string_view name);
  Announcement(const Announcement&) = delete;
  Announcement& operator=(const Announcement&) = delete;

  void Say(std::string_view text);

 private:
  GtkWidget* notification_ = nullptr;  // owned by the container, through the status bar
};

}  // namespace gui

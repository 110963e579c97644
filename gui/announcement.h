// What a screen reader speaks of its own accord, the focus staying where it is: the window's
// status, a status bar that holds one notification, neither with any size or text on screen.
// Each Say shows the notification anew under the text as its name; screen readers speak a
// notification that is shown (Orca 43 does so for any program, with the text alone when the
// notification is in a status bar) and keep it in their list of notifications.
#pragma once

#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;
typedef void* gpointer;
typedef unsigned long gulong;

namespace gui {

class Announcement {
 public:
  // Puts the status into the window's container, when an accessibility toolkit is loaded
  // (without one, nobody would hear it, and Say does nothing).
  Announcement(GtkWidget* window, GtkWidget* container, std::string_view name);
  ~Announcement();
  Announcement(const Announcement&) = delete;
  Announcement& operator=(const Announcement&) = delete;

  // Until the window has been active once while the bridge to the accessibility bus passes
  // events on, the latest text waits for that: a program that has just started is not yet told
  // what the screen reader listens to, and what it says before then is lost (a picture named on
  // the command line).
  void Say(std::string_view text);

 private:
  // A "notify::is-active" handler; the property's description is not needed.
  static void ActiveChanged(GtkWidget* window, gpointer property, gpointer self);
  void Show(const std::string& text);

  GtkWidget* window_ = nullptr;
  GtkWidget* notification_ = nullptr;  // owned by the container, through the status bar
  gulong first_activation_ = 0;        // the handler that waits for it, while it waits
  std::string waiting_;
};

}  // namespace gui

// One owner's hold on a GTK widget: a reference, and the signal handlers that the owner
// connected to it. The handlers are disconnected before the reference goes, so that no signal
// reaches an owner that is gone; a top-level window is also destroyed, as GTK keeps it alive
// until then.
#pragma once

#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef void (*GCallback)(void);
typedef void* gpointer;
typedef unsigned long gulong;

namespace gui {

class OwnedWidget {
 public:
  enum class Kind { kChild, kTopLevel };

  // Takes the widget's floating reference, or adds one.
  OwnedWidget(GtkWidget* widget, Kind kind);
  ~OwnedWidget();
  OwnedWidget(const OwnedWidget&) = delete;
  OwnedWidget& operator=(const OwnedWidget&) = delete;

  GtkWidget* get() const { return widget_; }

  void Connect(const char* signal, GCallback callback, gpointer data);
  // Whether GTK has destroyed the window, as it does with one destroyed from outside; false for
  // a child.
  bool Destroyed() const { return destroyed_; }

 private:
  static void OnDestroy(GtkWidget* widget, gpointer self);

  GtkWidget* widget_;
  Kind kind_;
  bool destroyed_ = false;
  std::vector<gulong> handlers_;
};

}  // namespace gui

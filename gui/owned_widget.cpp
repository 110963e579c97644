#include "gui/owned_widget.h"

#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

OwnedWidget::OwnedWidget(GtkWidget* widget, Kind kind) : widget_(widget), kind_(kind) {
  g_object_ref_sink(widget_);
  // Only a window can be destroyed from outside; a child goes with its window or its owner.
  if (kind_ == Kind::kTopLevel) Connect("destroy", G_CALLBACK(OnDestroy), this);
}

OwnedWidget::~OwnedWidget() {
  for (const gulong handler : handlers_) {
    // GTK disconnects every handler of a widget it destroys.
    if (g_signal_handler_is_connected(widget_, handler)) {
      g_signal_handler_disconnect(widget_, handler);
    }
  }
  if (kind_ == Kind::kTopLevel && !destroyed_) gtk_widget_destroy(widget_);
  g_object_unref(widget_);
}

void OwnedWidget::Connect(const char* signal, GCallback callback, gpointer data) {
  handlers_.reserve(handlers_.size() + 1);
  handlers_.push_back(g_signal_connect(widget_, signal, callback, data));
}

void OwnedWidget::OnDestroy(GtkWidget*, gpointer self) {
  Dispatch([self] { static_cast<OwnedWidget*>(self)->destroyed_ = true; });
}

}  // namespace gui

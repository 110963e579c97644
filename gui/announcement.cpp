#include "gui/announcement.h"

#include "gui/accessibility_bridge.h"
#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

Announcement::Announcement(GtkWidget* window, GtkWidget* container, std::string_view name)
    : window_(window) {
  if (atk_get_toolkit_name() == nullptr) return;
  // A box and an empty label, sized to nothing: they draw nothing and take no focus.
  GtkWidget* status = gtk_hbox_new(FALSE, 0);
  gtk_widget_set_size_request(status, 0, 0);
  notification_ = gtk_label_new(nullptr);
  gtk_widget_set_size_request(notification_, 0, 0);
  gtk_container_add(GTK_CONTAINER(status), notification_);
  gtk_container_add(GTK_CONTAINER(container), status);

  AtkObject* status_accessible = gtk_widget_get_accessible(status);
  atk_object_set_role(status_accessible, ATK_ROLE_STATUSBAR);
  atk_object_set_name(status_accessible, std::string(name).c_str());
  atk_object_set_role(gtk_widget_get_accessible(notification_), ATK_ROLE_NOTIFICATION);
  first_activation_ =
      g_signal_connect(window_, "notify::is-active", G_CALLBACK(ActiveChanged), this);
}

Announcement::~Announcement() {
  // The window outlives its announcements; GTK disconnects every handler of a window that
  // another program destroyed.
  if (first_activation_ != 0 && g_signal_handler_is_connected(window_, first_activation_)) {
    g_signal_handler_disconnect(window_, first_activation_);
  }
}

void Announcement::Say(std::string_view text) {
  if (notification_ == nullptr) return;
  if (first_activation_ != 0) {
    waiting_ = text;
    return;
  }
  Show(std::string(text));
}

void Announcement::ActiveChanged(GtkWidget* window, gpointer /*property*/, gpointer self) {
  Dispatch([window, self] {
    auto& announcement = *static_cast<Announcement*>(self);
    if (!gtk_window_is_active(GTK_WINDOW(window)) || !AccessibilityBridgeListens()) return;
    g_signal_handler_disconnect(window, announcement.first_activation_);
    announcement.first_activation_ = 0;
    const std::string waiting = std::move(announcement.waiting_);
    announcement.waiting_.clear();
    if (!waiting.empty()) announcement.Show(waiting);
  });
}

void Announcement::Show(const std::string& text) {
  atk_object_set_name(gtk_widget_get_accessible(notification_), text.c_str());
  // Hidden and shown again: the accessibility toolkit reports the notification as shown anew,
  // which is what a screen reader speaks.
  gtk_widget_hide(notification_);
  gtk_widget_show(notification_);
}

}  // namespace gui

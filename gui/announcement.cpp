#include "gui/announcement.h"

#include <string>

#include "gui/gtk.h"

namespace gui {

Announcement::Announcement(GtkWidget* container, std::string_view name) {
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
}

void Announcement::Say(std::string_view text) {
  if (notification_ == nullptr) return;
  atk_object_set_name(gtk_widget_get_accessible(notification_), std::string(text).c_str());
  // Hidden and shown again: the accessibility toolkit reports the notification as shown anew,
  // which is what a screen reader speaks.
  gtk_widget_hide(notification_);
  gtk_widget_show(notification_);
}

}  // namespace gui

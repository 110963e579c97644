// A window that offers a list of URIs for dragging, as a file manager does (text/uri-list, and
// the same as plain text): press its button, move, and release elsewhere. It writes "dragging"
// when a drag begins and "accepted" once the window under the pointer has said that it takes
// the drop, so that a test can wait for each before it goes on.
// Usage: drag_source URI...
#include <cstdio>
#include <string>

#include "gui/gtk.h"

namespace {

std::string uri_list;

void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

void GiveData(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(uri_list.data()),
                         static_cast<gint>(uri_list.size()));
}

gboolean WatchForAcceptance(gpointer context) {
  if (gdk_drag_context_get_selected_action(GDK_DRAG_CONTEXT(context)) == 0) return TRUE;
  Say("accepted");
  return FALSE;
}

void DragBegun(GtkWidget*, GdkDragContext* context, gpointer) {
  Say("dragging");
  g_timeout_add_full(G_PRIORITY_DEFAULT, 10, WatchForAcceptance, g_object_ref(context),
                     g_object_unref);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) uri_list.append(argv[i]).append("\r\n");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_widget_set_size_request(window, 100, 60);
  GtkWidget* button = gtk_button_new_with_label("files");
  gtk_container_add(GTK_CONTAINER(window), button);
  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0},
                              {const_cast<gchar*>("text/plain"), 0, 0}};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets, 2, GDK_ACTION_COPY);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(GiveData), nullptr);
  g_signal_connect(button, "drag-begin", G_CALLBACK(DragBegun), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

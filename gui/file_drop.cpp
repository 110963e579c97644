#include "gui/file_drop.h"

#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

namespace {

constexpr char kUriList[] = "text/uri-list";

GdkAtom UriListAtom() { return gdk_atom_intern_static_string(kUriList); }

bool OffersUriList(GdkDragContext* context) {
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == UriListAtom()) return true;
  }
  return false;
}

// A copy, or else a link; none (0) when the source offers neither. The actions offered are
// those the source lists, or, from a source that lists none, the one it suggests.
GdkDragAction ActionTaken(GdkDragContext* context) {
  const GdkDragAction offered = gdk_drag_context_get_actions(context);
  if (offered & GDK_ACTION_COPY) return GDK_ACTION_COPY;
  if (offered & GDK_ACTION_LINK) return GDK_ACTION_LINK;
  return GdkDragAction(0);
}

}  // namespace

// GTK+ 2 hands dropped data only to a widget whose own list of drop types has its type, and
// asks the control under the pointer first. The window's handlers on the window and on each
// field take every list of URIs (the field's own handlers, which come after, see only other
// drags) and fetch the data for the window, whose list has that type.
struct FileDropSignals {
  static gboolean Motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    return Dispatch([&]() -> gboolean {
      if (!OffersUriList(context)) return FALSE;
      gdk_drag_status(context, ActionTaken(context), time);
      return TRUE;
    });
  }

  static gboolean Drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                       gpointer target) {
    return Dispatch([&]() -> gboolean {
      if (!OffersUriList(context)) return FALSE;
      if (ActionTaken(context) == 0) {
        gtk_drag_finish(context, FALSE, FALSE, time);
      } else {
        gtk_drag_get_data(static_cast<FileDropTarget*>(target)->window_, context, UriListAtom(),
                          time);
      }
      return TRUE;
    });
  }

  // Only the window gets the data. The source is never told to delete the files.
  static void DataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                           guint, guint time, gpointer target) {
    Dispatch([&] {
      if (gtk_selection_data_get_target(data) != UriListAtom()) return;
      const gint length = gtk_selection_data_get_length(data);
      gtk_drag_finish(context, length >= 0, FALSE, time);
      if (length < 0) return;
      const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(data));
      static_cast<const FileDropTarget*>(target)->Receive(
          std::string(bytes, static_cast<std::size_t>(length)));
    });
  }
};

FileDropTarget::FileDropTarget(GtkWidget* window, OnDrop on_drop)
    : window_(window), on_drop_(std::move(on_drop)) {
  const GtkTargetEntry uri_list = {const_cast<gchar*>(kUriList), 0, 0};
  gtk_drag_dest_set(window, GtkDestDefaults(0), &uri_list, 1,
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
  Take(window);
  targets_.front()->Connect("drag-data-received", G_CALLBACK(FileDropSignals::DataReceived), this);
  TakeFieldsIn(window);
}

void FileDropTarget::Take(GtkWidget* widget) {
  targets_.reserve(targets_.size() + 1);
  auto& target =
      targets_.emplace_back(std::make_unique<OwnedWidget>(widget, OwnedWidget::Kind::kChild));
  target->Connect("drag-motion", G_CALLBACK(FileDropSignals::Motion), this);
  target->Connect("drag-drop", G_CALLBACK(FileDropSignals::Drop), this);
}

// Every control that is a drop site of its own (a field, for text).
void FileDropTarget::TakeFieldsIn(GtkWidget* widget) {
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr; child = child->next) {
    GtkWidget* control = GTK_WIDGET(child->data);
    if (gtk_drag_dest_get_target_list(control) != nullptr) Take(control);
    TakeFieldsIn(control);
  }
  g_list_free(children);
}

void FileDropTarget::Receive(const std::string& uri_list) const {
  gchar** uris = g_uri_list_extract_uris(uri_list.c_str());
  std::vector<std::string> listed;
  for (gchar** uri = uris; *uri != nullptr; ++uri) listed.emplace_back(*uri);
  g_strfreev(uris);
  if (!listed.empty()) on_drop_(std::move(listed));
}

}  // namespace gui

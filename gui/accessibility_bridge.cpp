#include "gui/accessibility_bridge.h"

#include <unordered_set>

#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

namespace {

// The bridge adds its listeners to the toolkit when it learns of the first screen reader and
// removes them when the last one has gone; the toolkit's own functions do the work.
bool watching = false;
guint (*add_toolkit_listener)(GSignalEmissionHook listener, const gchar* event_type) = nullptr;
void (*remove_toolkit_listener)(guint listener_id) = nullptr;
std::unordered_set<guint>* listeners = nullptr;  // never freed: the toolkit may call to the end
guint restatement = 0;  // the idle source that restates the active window, while one waits

// Reports the active window again, in the order of its becoming active: its activation, the
// focus of its field, its "is-active".
void RestateActiveWindow(GtkWindow* window) {
  g_signal_emit_by_name(gtk_widget_get_accessible(GTK_WIDGET(window)), "activate");
  if (GtkWidget* focus = gtk_window_get_focus(window)) {
    AtkObject* accessible = gtk_widget_get_accessible(focus);
    atk_object_notify_state_change(accessible, ATK_STATE_FOCUSED, TRUE);
    // ATK counts its focus trackers as outdated, but GAIL reports each focus to them, and the
    // bridge is one of them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    atk_focus_tracker_notify(accessible);
#pragma GCC diagnostic pop
  }
  g_object_notify(G_OBJECT(window), "is-active");
}

// Runs once the bridge has added all its listeners (it adds them in one go), before the
// toolkit's own waiting reports (GAIL's focus, at idle priority): a screen reader hears the
// window's title before its field.
gboolean RestateActiveWindows(gpointer) {
  restatement = 0;
  Dispatch([] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) g_object_ref(item->data);
    for (GList* item = windows; item != nullptr; item = item->next) {
      GtkWindow* window = GTK_WINDOW(item->data);
      if (gtk_window_is_active(window)) RestateActiveWindow(window);
    }
    g_list_free_full(windows, g_object_unref);
  });
  return G_SOURCE_REMOVE;
}

guint AddListener(GSignalEmissionHook listener, const gchar* event_type) {
  return Dispatch([&] {
    const guint id = add_toolkit_listener(listener, event_type);
    if (id == 0) return id;
    if (listeners->empty() && restatement == 0) {
      restatement = g_idle_add_full(G_PRIORITY_HIGH, RestateActiveWindows, nullptr, nullptr);
    }
    listeners->insert(id);
    return id;
  });
}

void RemoveListener(guint listener_id) {
  Dispatch([&] {
    remove_toolkit_listener(listener_id);
    listeners->erase(listener_id);
  });
}

}  // namespace

void WatchAccessibilityBridge() {
  if (watching || atk_get_toolkit_name() == nullptr) return;
  auto* util = static_cast<AtkUtilClass*>(g_type_class_peek(ATK_TYPE_UTIL));
  if (util == nullptr || util->add_global_event_listener == nullptr ||
      util->remove_global_event_listener == nullptr) {
    return;
  }
  watching = true;
  listeners = new std::unordered_set<guint>;
  add_toolkit_listener = util->add_global_event_listener;
  remove_toolkit_listener = util->remove_global_event_listener;
  util->add_global_event_listener = AddListener;
  util->remove_global_event_listener = RemoveListener;
}

bool AccessibilityBridgeListens() { return !watching || !listeners->empty(); }

}  // namespace gui

// A window that offers a list of URIs for dragging, as a file manager does (text/uri-list, and
// the same as plain text): press its button, move, and release elsewhere. Any number of drags
// may follow one another. It writes a line for each state of a drag, so that a test can wait for
// each before it goes on and see what the target told it:
//   dragging               a drag began
//   answer ACTION          another program's window under the pointer answered with ACTION
//                          (copy, move, link, or none when it refuses the drop); written when
//                          the answer changes
//   action list withheld   GDK published the drag's actions and this program kept them back
//   deleted                the target asked for the data to be deleted (a finished move)
//   refused                the drag ended without a drop (no target took it)
//   ended ACTION           the drag is over; ACTION is what the target last said it did
// Usage: drag_source [--actions=ACTION[,ACTION...]] [--no-action-list] [--text]
//                    URI... [--then URI...]...
//   --actions         the actions offered (copy, move, link; copy unless given); with more than
//                     one, GTK suggests copy unless Shift (move) or Control (copy) is held
//   --no-action-list  the drag publishes no XdndActionList, as sources of the older protocol
//                     do: a target then knows only the one action suggested with each move
//   --text            offers plain text alone, the arguments' text instead of a list of URIs
//   --then            starts another list of URIs: successive drags offer the lists in turn
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gui/gtk.h"

#include <gdk/gdkx.h>

namespace {

std::vector<std::string> uri_lists(1);
std::size_t drags = 0;
bool withhold_action_list = false;
bool text_only = false;
int last_answer = -1;  // none yet in this drag

void Say(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

const char* NameOf(GdkDragAction action) {
  if (action == 0) return "none";
  switch (action) {
    case GDK_ACTION_COPY:
      return "copy";
    case GDK_ACTION_MOVE:
      return "move";
    case GDK_ACTION_LINK:
      return "link";
    default:
      return "other";
  }
}

bool ReadActions(const char* list, GdkDragAction& actions) {
  int read = 0;
  std::istringstream words(list);
  for (std::string word; std::getline(words, word, ',');) {
    if (word == "copy") {
      read |= GDK_ACTION_COPY;
    } else if (word == "move") {
      read |= GDK_ACTION_MOVE;
    } else if (word == "link") {
      read |= GDK_ACTION_LINK;
    } else {
      return false;
    }
  }
  actions = static_cast<GdkDragAction>(read);
  return read != 0;
}

void GiveData(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::string uri_list = uri_lists[(drags - 1) % uri_lists.size()];
  if (text_only) uri_list.resize(uri_list.size() - 2);  // without the last line's end
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(uri_list.data()),
                         static_cast<gint>(uri_list.size()));
}

void DragBegun(GtkWidget*, GdkDragContext*, gpointer) {
  ++drags;
  last_answer = -1;
  Say("dragging");
}

void DataDeleted(GtkWidget*, GdkDragContext*, gpointer) { Say("deleted"); }

gboolean DragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  Say("refused");
  return FALSE;
}

void DragEnded(GtkWidget*, GdkDragContext* context, gpointer) {
  Say(std::string("ended ") + NameOf(gdk_drag_context_get_selected_action(context)));
}

// The target's answers reach the source as events that no signal reports. This program's own
// window answers too, while the pointer is over it, and GDK puts an event of its own (sent, not
// received) when the pointer enters another window.
void HandleEvent(GdkEvent* event, gpointer) {
  GdkWindow* target = event->type == GDK_DRAG_STATUS && !event->dnd.send_event
                          ? gdk_drag_context_get_dest_window(event->dnd.context)
                          : nullptr;
  if (target != nullptr && gdk_window_get_window_type(target) == GDK_WINDOW_FOREIGN) {
    const GdkDragAction answer = gdk_drag_context_get_selected_action(event->dnd.context);
    if (answer != last_answer) {
      last_answer = static_cast<int>(answer);
      Say(std::string("answer ") + NameOf(answer));
    }
  }
  gtk_main_do_event(event);
}

}  // namespace

// GDK publishes a drag's actions with Xlib's XChangeProperty, and offers no way to leave them
// out; this definition stands in for Xlib's in this program and drops that one property.
extern "C" int XChangeProperty(Display* display, Window window, Atom property, Atom type,
                               int format, int mode, const unsigned char* data, int count) {
  using Function = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  static const auto xlib = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "XChangeProperty"));
  if (withhold_action_list && property == XInternAtom(display, "XdndActionList", False)) {
    Say("action list withheld");
    return 1;
  }
  return xlib(display, window, property, type, format, mode, data, count);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GdkDragAction actions = GDK_ACTION_COPY;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--actions=", 10) == 0) {
      if (!ReadActions(argument + 10, actions)) {
        std::fprintf(stderr, "drag_source: unknown actions in %s\n", argument);
        return 2;
      }
    } else if (std::strcmp(argument, "--no-action-list") == 0) {
      withhold_action_list = true;
    } else if (std::strcmp(argument, "--text") == 0) {
      text_only = true;
    } else if (std::strcmp(argument, "--then") == 0) {
      uri_lists.emplace_back();
    } else {
      uri_lists.back().append(argument).append("\r\n");
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_widget_set_size_request(window, 100, 60);
  GtkWidget* button = gtk_button_new_with_label("files");
  gtk_container_add(GTK_CONTAINER(window), button);
  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0},
                              {const_cast<gchar*>("text/plain"), 0, 0}};
  if (text_only) {
    gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets + 1, 1, actions);
  } else {
    gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets, 2, actions);
  }
  g_signal_connect(button, "drag-data-get", G_CALLBACK(GiveData), nullptr);
  g_signal_connect(button, "drag-begin", G_CALLBACK(DragBegun), nullptr);
  g_signal_connect(button, "drag-data-delete", G_CALLBACK(DataDeleted), nullptr);
  g_signal_connect(button, "drag-failed", G_CALLBACK(DragFailed), nullptr);
  g_signal_connect(button, "drag-end", G_CALLBACK(DragEnded), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gdk_event_handler_set(HandleEvent, nullptr, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

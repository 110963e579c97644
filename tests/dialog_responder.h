// Answers the program's message dialogs from inside their own event loop, and tells what they
// showed.
#pragma once

#include <functional>
#include <string>

#include "tests/window_fixture.h"

namespace quillfen_test {

// What the error dialog showed, read while it was open.
struct SeenDialog {
  bool shown = false;
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_INFO;
  bool markup = true;
  bool ok_is_default = false;
  bool has_cancel = false;
  bool main_window_visible = false;
  GdkRectangle screen{};
  GdkRectangle frame{};      // the dialog on the screen
  GdkRectangle ok_button{};  // on the screen
  std::string shown_text;    // what the label or the text view shows
  bool text_scrolls = false;
  bool text_fits = false;         // laid out within the dialog without scrolling
  bool wording_in_order = false;  // the words after the quoted text read left to right
};

inline bool Inside(const GdkRectangle& inner, const GdkRectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The first visible widget of that type among widget and its descendants.
inline GtkWidget* FindShown(GtkWidget* widget, GType type) {
  if (!gtk_widget_get_visible(widget)) return nullptr;
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = FindShown(GTK_WIDGET(child->data), type);
  }
  g_list_free(children);
  return found;
}

inline std::string TextOf(GtkTextView* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
  std::string result = text;
  g_free(text);
  return result;
}

// Whether the words of the message after the quoted text stand left to right on one line, and
// the message's first character at the start of its line.
inline bool WordingReadsInOrder(GtkLabel* label) {
  const std::string text = gtk_label_get_text(label);
  const std::size_t tail = text.rfind("\" is an invalid float.");
  if (tail == std::string::npos) return false;
  PangoLayout* layout = gtk_label_get_layout(label);
  PangoRectangle first;
  pango_layout_index_to_pos(layout, 0, &first);
  if (first.x != 0) return false;
  PangoRectangle previous{-1, 0, 0, 0};
  for (const std::size_t word : {0, 2, 5, 8, 16, 21}) {  // ", is, an, invalid, float, .
    PangoRectangle at;
    pango_layout_index_to_pos(layout, static_cast<int>(tail + word), &at);
    if (word > 0 && (at.y != previous.y || at.x <= previous.x)) return false;
    previous = at;
  }
  return true;
}

// What a responder does with the dialog once it shows.
using DialogAnswer = std::function<void(GtkDialog*)>;

inline DialogAnswer Respond(gint response) {
  return [response](GtkDialog* dialog) { gtk_dialog_response(dialog, response); };
}

// Answers the next message dialog from inside its own event loop, once it is mapped.
class DialogResponder {
 public:
  explicit DialogResponder(gint response) : DialogResponder(Respond(response)) {}
  explicit DialogResponder(DialogAnswer answer) : answer_(std::move(answer)) {
    source_ = g_timeout_add(5, &DialogResponder::Poll, this);
  }
  ~DialogResponder() {
    if (source_ != 0) g_source_remove(source_);
  }
  DialogResponder(const DialogResponder&) = delete;
  DialogResponder& operator=(const DialogResponder&) = delete;

  const SeenDialog& seen() const { return seen_; }

 private:
  static gboolean Poll(gpointer data) {
    auto* self = static_cast<DialogResponder*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* item = toplevels; item != nullptr; item = item->next) {
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
        dialog = GTK_WIDGET(item->data);
      }
    }
    g_list_free(toplevels);
    if (dialog == nullptr) return TRUE;
    self->Read(dialog);
    self->source_ = 0;
    self->answer_(GTK_DIALOG(dialog));
    return FALSE;
  }

  void Read(GtkWidget* dialog) {
    seen_.shown = true;
    seen_.title = gtk_window_get_title(GTK_WINDOW(dialog));
    gchar* text = nullptr;
    gboolean markup = TRUE;
    g_object_get(dialog, "text", &text, "use-markup", &markup, "message-type", &seen_.type,
                 nullptr);
    seen_.text = text;
    g_free(text);
    seen_.markup = markup;
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    seen_.ok_is_default = ok != nullptr && gtk_widget_has_default(ok);
    seen_.has_cancel =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL) != nullptr;
    seen_.main_window_visible = Form1 != nullptr && gtk_widget_get_visible(Form1->Window());
    ReadGeometry(dialog, ok);
  }

  void ReadGeometry(GtkWidget* dialog, GtkWidget* ok) {
    GdkScreen* screen = gtk_widget_get_screen(dialog);
    seen_.screen = {0, 0, gdk_screen_get_width(screen), gdk_screen_get_height(screen)};
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(dialog), &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(dialog, &allocation);
    seen_.frame = {x, y, allocation.width, allocation.height};
    gtk_widget_get_allocation(ok, &allocation);
    seen_.ok_button = {x + allocation.x, y + allocation.y, allocation.width, allocation.height};

    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GtkWidget* label = FindShown(area, GTK_TYPE_LABEL);
    GtkWidget* view = FindShown(area, GTK_TYPE_TEXT_VIEW);
    if (view != nullptr) {
      seen_.shown_text = TextOf(GTK_TEXT_VIEW(view));
      GtkWidget* scrolled = gtk_widget_get_ancestor(view, GTK_TYPE_SCROLLED_WINDOW);
      GtkPolicyType sideways = GTK_POLICY_NEVER;
      GtkPolicyType vertical = GTK_POLICY_NEVER;
      if (scrolled != nullptr) {
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &sideways, &vertical);
      }
      const bool wraps = gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)) != GTK_WRAP_NONE;
      seen_.text_scrolls = vertical != GTK_POLICY_NEVER && (wraps || sideways != GTK_POLICY_NEVER);
      return;
    }
    ASSERT_NE(label, nullptr);
    seen_.shown_text = gtk_label_get_text(GTK_LABEL(label));
    gtk_widget_get_allocation(label, &allocation);
    GtkRequisition needed;
    gtk_widget_size_request(label, &needed);
    seen_.text_fits = allocation.height >= needed.height && allocation.width >= needed.width;
    seen_.wording_in_order = WordingReadsInOrder(GTK_LABEL(label));
  }

  DialogAnswer answer_;
  guint source_ = 0;
  SeenDialog seen_;
};

}  // namespace quillfen_test

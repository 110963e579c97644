#include "gui/error_dialog.h"

#include <algorithm>
#include <string_view>

#include "gui/dialog_text.h"
#include "gui/gtk.h"
#include "gui/owned_widget.h"

namespace gui {

namespace {

// Longer texts are shown in a scrolling text view: a label lays out every line of its text each
// time it is measured, which takes seconds for a few thousand lines.
constexpr std::size_t kLongTextBytes = 1000;
constexpr std::ptrdiff_t kLongTextLines = 20;

GtkWidget* MessageLabel(GtkMessageDialog* dialog) {
  GList* children =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
  GtkWidget* label = children != nullptr ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return label != nullptr && GTK_IS_LABEL(label) ? label : nullptr;
}

// Wrapping a line takes time that grows with the square of its length: a longer line is not
// wrapped but scrolls sideways.
constexpr std::size_t kLongestWrappedLine = 4000;  // bytes

std::size_t LongestLine(std::string_view text) {
  std::size_t longest = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    longest = std::max(longest, end);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return longest;
}

// A read-only view of the text, half the screen wide and half the screen tall, that scrolls;
// its lines wrap anywhere.
GtkWidget* NewScrollingText(const std::string& text, GtkWidget* look_of, GdkScreen* screen) {
  const bool wraps = LongestLine(text) <= kLongestWrappedLine;
  GtkWidget* view = gtk_text_view_new();
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.data(),
                           static_cast<gint>(text.size()));
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), wraps ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
  GtkStyle* style = gtk_widget_get_style(look_of);
  gtk_widget_modify_base(view, GTK_STATE_NORMAL, &style->bg[GTK_STATE_NORMAL]);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled),
                                 wraps ? GTK_POLICY_NEVER : GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_widget_set_size_request(scrolled, gdk_screen_get_width(screen) / 2,
                              gdk_screen_get_height(screen) / 2);
  return scrolled;
}

// The message's text wraps anywhere, even inside a word, so that no text makes the dialog wider
// than half the screen; a text that would make it taller than half the screen scrolls.
void FitMessageToScreen(GtkMessageDialog* dialog) {
  GtkWidget* label = MessageLabel(dialog);
  if (label == nullptr) return;
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(dialog));
  const std::string text = gtk_label_get_text(GTK_LABEL(label));
  bool scrolls = text.size() > kLongTextBytes ||
                 std::ranges::count(text, '\n') + std::ranges::count(text, '\r') > kLongTextLines;
  if (!scrolls) {
    GtkRequisition size;
    gtk_widget_size_request(label, &size);
    scrolls = size.height > gdk_screen_get_height(screen) / 2;
  }
  if (!scrolls) return;

  GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
  GtkWidget* scrolling_text = NewScrollingText(text, label, screen);
  gtk_widget_hide(label);
  gtk_box_pack_start(GTK_BOX(area), scrolling_text, TRUE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(area), scrolling_text, 0);
  gtk_widget_show_all(scrolling_text);
}

// Shows the dialog modally and returns its answer; the dialog's destruction by another program
// ends the run with no answer.
gint RunMessageDialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                      gint default_response, const std::string& title, const std::string& text) {
  // The text goes in as an argument, never as the format, and the dialog shows it as plain text.
  const OwnedWidget dialog(gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s",
                                                  ValidUtf8(text).c_str()),
                           OwnedWidget::Kind::kTopLevel);
  gtk_window_set_title(GTK_WINDOW(dialog.get()), ValidUtf8(title).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), default_response);
  FitMessageToScreen(GTK_MESSAGE_DIALOG(dialog.get()));
  return gtk_dialog_run(GTK_DIALOG(dialog.get()));
}

}  // namespace

bool AskToGoOn(GtkWindow* parent, const std::string& title, const std::string& text) {
  return RunMessageDialog(parent, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK_CANCEL, GTK_RESPONSE_OK, title,
                          text) == GTK_RESPONSE_OK;
}

void ShowMessage(GtkWindow* parent, const std::string& title, const std::string& text) {
  RunMessageDialog(parent, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, GTK_RESPONSE_OK, title, text);
}

}  // namespace gui

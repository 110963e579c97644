#include "gui/application.h"

#include <algorithm>
#include <cstdlib>

#include "gui/diagnostics.h"
#include "gui/dialog_text.h"
#include "gui/dispatch.h"
#include "gui/gtk.h"
#include "gui/owned_widget.h"

namespace gui {

namespace {

// Sets a flag for as long as it lives.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// The message dialog's text wraps anywhere, even inside a word, so that no text makes it wider
// than half the screen; a text taller than half the screen scrolls within that height.
void FitMessageToScreen(GtkMessageDialog* dialog) {
  GtkWidget* area = gtk_message_dialog_get_message_area(dialog);
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  GtkWidget* label = children != nullptr ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  if (label == nullptr || !GTK_IS_LABEL(label)) return;
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);

  GtkRequisition text;
  gtk_widget_size_request(label, &text);
  const int max_height = gdk_screen_get_height(gtk_widget_get_screen(GTK_WIDGET(dialog))) / 2;
  if (text.height <= max_height) return;

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  g_object_ref(label);
  gtk_container_remove(GTK_CONTAINER(area), label);
  gtk_scrolled_window_add_with_viewport(GTK_SCROLLED_WINDOW(scrolled), label);
  g_object_unref(label);
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(gtk_bin_get_child(GTK_BIN(scrolled))), GTK_SHADOW_NONE);
  GtkRequisition scrollbar;
  gtk_widget_size_request(gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scrolled)),
                          &scrollbar);
  gtk_widget_set_size_request(scrolled, text.width + scrollbar.width, max_height);
  gtk_box_pack_start(GTK_BOX(area), scrolled, TRUE, TRUE, 0);
  gtk_box_reorder_child(GTK_BOX(area), scrolled, 0);
  gtk_widget_show_all(scrolled);
}

}  // namespace

// Never destroyed: when the toolkit ends the process itself (the X server gone), no destructor
// may call back into it. Run() releases the forms on the way out of a normal run.
TApplication* const Application = new TApplication;

void ReportUnhandledError(std::exception_ptr error) noexcept {
  try {
    Application->HandleException(error);
  } catch (...) {
    // The report itself failed (out of memory): nothing is left that could tell the user.
    std::abort();
  }
}

void TApplication::Initialize(std::span<const unsigned char> main_icon) {
  icon_ = gui::LoadIcon(main_icon);
  icon_file_ = main_icon;
  gtk_window_set_default_icon(icon_.get());
}

Picture TApplication::LoadIcon(std::span<const unsigned char> file) const {
  if (icon_ && std::ranges::equal(file, icon_file_)) {
    return Picture(static_cast<GdkPixbuf*>(g_object_ref(icon_.get())));
  }
  return gui::LoadIcon(file);
}

void TApplication::Run() {
  if (!terminated_ && MainForm() != nullptr) {
    MainForm()->Show();
    gtk_main();
  }
  ReleaseForms();
}

void TApplication::Terminate() {
  terminated_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void TApplication::CloseForm(TForm& form) {
  if (&form == MainForm()) Terminate();
}

void TApplication::ReleaseForms() {
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::HandleException(std::exception_ptr error) {
  if (reporting_) {
    WriteNestedReportLine();
    std::_Exit(EXIT_FAILURE);
  }
  const FlagScope reporting(reporting_);
  if (silenced_) return;
  const ErrorReport report = DescribeError(error);
  WriteDiagnosticLines(report);
  if (!ShowErrorDialog(DialogText(report))) {
    silenced_ = true;
    Terminate();
  }
}

bool TApplication::ShowErrorDialog(const std::string& text) {
  TForm* main_form = MainForm();
  GtkWindow* parent = main_form != nullptr && gtk_widget_get_visible(main_form->Window())
                          ? GTK_WINDOW(main_form->Window())
                          : nullptr;
  // The text goes in as an argument, never as the format, and the dialog shows it as plain text.
  const OwnedWidget dialog(
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK_CANCEL,
                             "%s", ValidUtf8(text).c_str()),
      OwnedWidget::Kind::kTopLevel);
  gtk_window_set_title(GTK_WINDOW(dialog.get()), ValidUtf8(Title).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_OK);
  FitMessageToScreen(GTK_MESSAGE_DIALOG(dialog.get()));
  // A dialog destroyed from outside ends the run with no response, as closing it does.
  return gtk_dialog_run(GTK_DIALOG(dialog.get())) == GTK_RESPONSE_OK;
}

}  // namespace gui

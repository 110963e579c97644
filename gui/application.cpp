#include "gui/application.h"

#include <cstdio>
#include <cstdlib>

#include "calc/extended_math.h"
#include "gui/diagnostics.h"
#include "gui/dispatch.h"
#include "gui/gtk.h"
#include "gui/icon.h"

namespace gui {

namespace {

// The dialog text: the message ending in a period, an empty line, and the two choices. GTK
// shows each carriage return as a line break.
std::string DialogText(std::string message) {
  if (!message.empty() && message.back() != '.') message += '.';
  return message +
         "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

// Labels take UTF-8 only: a byte that is not stays visible as a replacement character.
std::string ValidUtf8(const std::string& text) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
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
  calc::UseExtendedArithmetic();
  GdkPixbuf* icon = LoadIcon(main_icon);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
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
    std::_Exit(0);
  }
  reporting_ = true;
  if (!silenced_) {
    const ErrorReport report = DescribeError(error);
    WriteDiagnosticLines(report);
    if (!ShowErrorDialog(DialogText(report.message))) {
      silenced_ = true;
      Terminate();
    }
  }
  reporting_ = false;
}

bool TApplication::ShowErrorDialog(const std::string& text) {
  TForm* main_form = MainForm();
  GtkWindow* parent = main_form != nullptr && gtk_widget_get_visible(main_form->Window())
                          ? GTK_WINDOW(main_form->Window())
                          : nullptr;
  // The text goes in as an argument, never as the format, and the dialog shows it as plain text.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK_CANCEL, "%s", ValidUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ValidUtf8(Title).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK;
}

}  // namespace gui

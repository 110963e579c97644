#include "gui/application.h"

#include <cstdlib>

#include "gui/accessibility_bridge.h"
#include "gui/diagnostic_output.h"
#include "gui/diagnostics.h"
#include "gui/dialog_text.h"
#include "gui/dispatch.h"
#include "gui/entry_accessible.h"
#include "gui/error_dialog.h"
#include "gui/gtk.h"
#include "gui/x_errors.h"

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

}  // namespace

// Counts one of the program's dialogs as open for as long as it lives.
class TApplication::DialogScope {
 public:
  explicit DialogScope(TApplication& application) : application_(application) {
    ++application_.open_dialogs_;
  }
  ~DialogScope() { application_.DialogClosed(); }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  TApplication& application_;
};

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
  WriteToolkitMessagesWithoutWaiting();
  IgnoreErrorsAboutWindowsThatAreGone();
  UseEntryAccessibleInCharacters();
  WatchAccessibilityBridge();
  icon_ = gui::LoadIcon(main_icon);
  icon_file_ = main_icon;
  gtk_window_set_default_icon(icon_.get());
}

Picture TApplication::LoadIcon(std::span<const unsigned char> file) const {
  if (icon_ && file.data() == icon_file_.data() && file.size() == icon_file_.size()) {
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
  DropWaitingWork();
  while (!forms_.empty()) forms_.pop_back();
}

void TApplication::WhenNoDialogIsOpen(std::function<void()> work) {
  if (open_dialogs_ == 0) {
    work();
    return;
  }
  waiting_work_ = std::move(work);
}

void TApplication::DialogClosed() {
  --open_dialogs_;
  if (open_dialogs_ == 0 && waiting_work_ && waiting_source_ == 0) {
    waiting_source_ = g_idle_add(RunWaitingWork, this);
  }
}

// Runs from the main loop, outside the dialog's report: an error of the work gets a report of
// its own.
int TApplication::RunWaitingWork(void* application) {
  auto& self = *static_cast<TApplication*>(application);
  self.waiting_source_ = 0;
  Dispatch([&self] {
    // Another dialog may have opened since: its close brings the work back here.
    if (self.open_dialogs_ > 0 || self.terminated_) return;
    const std::function<void()> work = std::move(self.waiting_work_);
    self.waiting_work_ = nullptr;
    if (work) work();
  });
  return G_SOURCE_REMOVE;
}

void TApplication::DropWaitingWork() {
  if (waiting_source_ != 0) g_source_remove(waiting_source_);
  waiting_source_ = 0;
  waiting_work_ = nullptr;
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
  const DialogScope dialog(*this);
  if (!AskToGoOn(DialogParent(), Title, DialogText(report, ReportChoices))) {
    silenced_ = true;
    Terminate();
  }
}

void TApplication::ShowMessage(const std::string& text) {
  const DialogScope dialog(*this);
  gui::ShowMessage(DialogParent(), Title, text);
}

GtkWindow* TApplication::DialogParent() const {
  TForm* main_form = MainForm();
  return main_form != nullptr && gtk_widget_get_visible(main_form->Window())
             ? GTK_WINDOW(main_form->Window())
             : nullptr;
}

}  // namespace gui

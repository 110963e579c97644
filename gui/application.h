// The application object: start-up, the main form, the event loop, and the report of every
// error that leaves an event handler.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "gui/form.h"
#include "gui/icon.h"

typedef struct _GtkWindow GtkWindow;

namespace gui {

class TApplication {
 public:
  // The caption of the program's message dialogs.
  std::string Title;
  // What the error report's OK and Cancel do, below its message.
  std::string ReportChoices;

  // Loads the application icon, the default icon of every window, and makes the X server's
  // errors about windows that another program destroyed harmless.
  void Initialize(std::span<const unsigned char> main_icon);
  // The icon file as a picture; the application icon's file gives the picture loaded already.
  Picture LoadIcon(std::span<const unsigned char> file) const;

  // Creates a form of class Form, setting reference before construction begins (reset to null
  // if construction fails), then raises its creation event, whose errors are reported. The first
  // form created is the main form; the application owns it.
  template <class Form>
  void CreateForm(Form*& reference);

  // Shows the main form and handles events until termination is requested, then releases the
  // forms.
  void Run();
  // Ends the event loop after the current event; before the loop runs, Run() shows nothing.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Closing the main form ends the program.
  void CloseForm(TForm& form);

  // Reports the error: diagnostic lines on standard output, then a modal dialog. OK goes on;
  // anything else ends the program with status 0 and silences later reports. An error raised
  // while a report is open ends the program at once with status 1.
  void HandleException(std::exception_ptr error);

  // Shows text, literally, in a message dialog captioned with the title, over the main form;
  // waits until it is closed.
  void ShowMessage(const std::string& text);

  // Runs the work once none of the program's dialogs is open: at once when none is, otherwise
  // from the main loop after the last one has closed. Only the latest such work waits: it
  // replaces any that waits already. Work still waiting when the forms are released is dropped.
  void WhenNoDialogIsOpen(std::function<void()> work);

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  void ReleaseForms();

 private:
  class DialogScope;
  static int RunWaitingWork(void* application);

  GtkWindow* DialogParent() const;
  void DialogClosed();
  void DropWaitingWork();

  std::vector<std::unique_ptr<TForm>> forms_;
  std::span<const unsigned char> icon_file_;
  Picture icon_;
  bool terminated_ = false;
  bool reporting_ = false;
  bool silenced_ = false;
  int open_dialogs_ = 0;
  std::function<void()> waiting_work_;
  unsigned int waiting_source_ = 0;  // the main loop's idle source that runs it
};

extern TApplication* const Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
  // The form's place in the list is made first, so that nothing can fail once it is built.
  forms_.reserve(forms_.size() + 1);
  struct Memory {
    void* block = ::operator new(sizeof(Form));
    ~Memory() { ::operator delete(block); }
  } memory;
  reference = static_cast<Form*>(memory.block);
  try {
    new (memory.block) Form();
  } catch (...) {
    reference = nullptr;
    throw;
  }
  forms_.emplace_back(reference);
  memory.block = nullptr;
  try {
    reference->DoCreate();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace gui

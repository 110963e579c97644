// The application object: start-up, the main form, the event loop, and the report of every
// error that leaves an event handler.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "gui/form.h"

namespace gui {

class TApplication {
 public:
  // The caption of the program's message dialogs.
  std::string Title;

  // Readies the arithmetic and loads the application icon, the default icon of every window.
  void Initialize(std::span<const unsigned char> main_icon);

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
  // anything else ends the program with status 0 and silences later reports.
  void HandleException(std::exception_ptr error);

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  void ReleaseForms();

 private:
  bool ShowErrorDialog(const std::string& text);

  std::vector<std::unique_ptr<TForm>> forms_;
  bool terminated_ = false;
  bool reporting_ = false;
  bool silenced_ = false;
};

extern TApplication* const Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
  void* memory = ::operator new(sizeof(Form));
  reference = static_cast<Form*>(memory);
  try {
    new (memory) Form();
  } catch (...) {
    reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  forms_.emplace_back(reference);
  Form* form = reference;
  try {
    form->DoCreate();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace gui

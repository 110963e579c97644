// A top-level window built from its description: a fixed-size client area with the described
// controls at their positions, handlers bound by name, all at the desktop's scale.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "gui/announcement.h"
#include "gui/controls.h"
#include "gui/description.h"
#include "gui/scale.h"

namespace gui {

class TForm;

// A handler that a form class publishes, so that its description can name it.
struct PublishedMethod {
  std::string_view name;
  void (*invoke)(TForm& form, TObject* sender);
};

class TForm : public TObject {
 public:
  ~TForm() override = default;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  GtkWidget* Window() const { return window_.get(); }
  // The control of that name; raises std::logic_error when there is none.
  TControl& FindControl(std::string_view name) const;
  template <class Control>
  Control& Find(std::string_view name) const {
    return dynamic_cast<Control&>(FindControl(name));
  }

  // Shows the window: placed, decorated and focused as described.
  void Show();
  // Raises the creation event: the described OnCreate handler runs.
  void DoCreate();
  // Has a screen reader speak the text once, without moving the focus (new results).
  void Announce(std::string_view text) { status_.Say(text); }

 protected:
  TForm(const FormDescription& description, std::span<const PublishedMethod> methods);

 private:
  void BuildControl(const ControlDescription& description);
  void PlaceControls();
  TNotifyEvent BindHandler(std::string_view name);
  void DescribeForAssistiveTechnology();
  void SetFocusChain();
  void PlaceOnScreen();
  int ClientWidth() const;
  int ClientHeight() const;
  void Decorate();

  const FormDescription& description_;
  std::span<const PublishedMethod> methods_;
  // Declared before the controls, so that it goes after them: by then no control has a handler
  // left that the window's teardown could reach.
  OwnedWidget window_;
  Scale scale_;
  GtkWidget* client_;  // owned by the window
  Announcement status_;
  std::vector<std::unique_ptr<TControl>> controls_;
  TNotifyEvent on_create_;
};

}  // namespace gui

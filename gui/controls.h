// The controls a form is built from: caption strips, one-line fields and push buttons, each a
// plain GTK widget with the look and keyboard behaviour the form's description asks for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gui/description.h"
#include "gui/owned_widget.h"
#include "gui/scale.h"

namespace gui {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TControl : public TObject {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  GtkWidget* Widget() const { return widget_.get(); }

 protected:
  // Takes the new widget; the control's signal handlers go with the control.
  TControl(const ControlDescription& description, GtkWidget* widget);
  void Connect(const char* signal, GCallback callback) { widget_.Connect(signal, callback, this); }

 private:
  OwnedWidget widget_;
  std::string name_;
};

// A strip painted opaque in its colour, with its caption from the top-left corner, on one line
// and clipped at the strip's edges.
class TLabel : public TControl {
 public:
  TLabel(const ControlDescription& description, Scale scale);

  std::string Caption() const;
  void SetCaption(std::string_view caption);

 private:
  void KeepDesignWidth();

  Color color_;
  bool has_color_;
  Scale scale_;
  std::optional<Font> font_;
  friend struct LabelSignals;
};

// A one-line editable field. With AutoSelect its whole text is selected whenever it is entered.
class TEdit : public TControl {
 public:
  TEdit(const ControlDescription& description, Scale scale);

  std::string Text() const;
  void SetText(std::string_view text);

 private:
  bool auto_select_;
  bool select_on_click_release_ = false;
  friend struct EditSignals;
};

// A push button; Enter and Space press it, the arrow keys move the focus along the tab order.
class TButton : public TControl {
 public:
  TButton(const ControlDescription& description, Scale scale);

  // Does what a click does: the button's "clicked" signal, which runs OnClick through the
  // dispatch point.
  void Click();

  TNotifyEvent OnClick;
};

}  // namespace gui

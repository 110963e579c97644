#include "gui/form.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "gui/application.h"
#include "gui/dispatch.h"
#include "gui/gtk.h"
#include "gui/icon.h"

namespace gui {

namespace {

gboolean WindowDeleted(GtkWidget*, GdkEvent*, gpointer data) {
  return Dispatch([data] {
    Application->CloseForm(*static_cast<TForm*>(data));
    return TRUE;  // the window stays until the application releases it
  });
}

// Only a window destroyed from outside (another X client) gets here: the form's own teardown
// disconnects this handler first. It ends the program as closing the window does.
void WindowDestroyed(GtkWidget*, gpointer data) {
  Dispatch([data] { Application->CloseForm(*static_cast<TForm*>(data)); });
}

// GAIL tells assistive technology of a window's activation only for the windows that it is shown
// after the bridge to the accessibility bus has set up its listeners. The bridge does so once it
// has heard what the screen reader listens to, which for a program that has just started comes
// after its window is shown: the window then became active unannounced, and the screen reader
// took its first field for where the user is without a word of the window's title. So the window
// reports its activation itself, before GTK hands the focus on to its field (the field's focus is
// reported in that step), as GAIL does for the windows that it knows.
gboolean WindowFocusChanged(GtkWidget* window, GdkEventFocus* event, gpointer) {
  return Dispatch([&] {
    g_signal_emit_by_name(gtk_widget_get_accessible(window), event->in ? "activate" : "deactivate");
    return FALSE;
  });
}

// The window manager's decoration and function hints for a border style and its icons.
GdkWMDecoration DecorationsFor(BorderStyle style, BorderIcons icons) {
  int decorations = GDK_DECOR_TITLE | GDK_DECOR_MENU | GDK_DECOR_MINIMIZE | GDK_DECOR_MAXIMIZE;
  if (style == BorderStyle::bsSizeable) decorations |= GDK_DECOR_BORDER | GDK_DECOR_RESIZEH;
  if (!icons.biSystemMenu) decorations &= ~GDK_DECOR_MENU;
  if (!icons.biMinimize) decorations &= ~GDK_DECOR_MINIMIZE;
  if (!icons.biMaximize) decorations &= ~GDK_DECOR_MAXIMIZE;
  return static_cast<GdkWMDecoration>(decorations);
}

GdkWMFunction FunctionsFor(BorderStyle style, BorderIcons icons) {
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  if (style == BorderStyle::bsSizeable) functions |= GDK_FUNC_RESIZE;
  if (icons.biMinimize) functions |= GDK_FUNC_MINIMIZE;
  if (icons.biMaximize) functions |= GDK_FUNC_MAXIMIZE;
  return static_cast<GdkWMFunction>(functions);
}

}  // namespace

TForm::TForm(const FormDescription& description, std::span<const PublishedMethod> methods)
    : description_(description),
      methods_(methods),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL), OwnedWidget::Kind::kTopLevel),
      scale_(DesktopScale(gtk_widget_get_screen(Window()))),
      client_(gtk_fixed_new()),
      status_(Window(), client_, description.status_name) {
  GtkWindow* window = GTK_WINDOW(Window());
  gtk_widget_set_name(Window(), std::string(description.name).c_str());
  gtk_window_set_title(window, std::string(description.caption).c_str());
  gtk_window_set_resizable(window, description.border_style == BorderStyle::bsSizeable);
  // The caption strips are painted on the client area's own surface.
  gtk_fixed_set_has_window(GTK_FIXED(client_), TRUE);
  gtk_widget_set_size_request(client_, ClientWidth(), ClientHeight());
  gtk_container_add(GTK_CONTAINER(window), client_);
  window_.Connect("delete-event", G_CALLBACK(WindowDeleted), this);
  window_.Connect("destroy", G_CALLBACK(WindowDestroyed), this);

  controls_.reserve(description.controls.size());
  for (const ControlDescription& control : description.controls) BuildControl(control);
  PlaceControls();
  DescribeForAssistiveTechnology();
  SetFocusChain();
  if (!description.icon.empty()) {
    gtk_window_set_icon(window, Application->LoadIcon(description.icon).get());
  }
  on_create_ = BindHandler(description.on_create);
}

void TForm::BuildControl(const ControlDescription& description) {
  std::unique_ptr<TControl> control;
  switch (description.control_class) {
    case ControlClass::TLabel:
      control = std::make_unique<TLabel>(description, scale_);
      break;
    case ControlClass::TEdit:
      control = std::make_unique<TEdit>(description, scale_);
      break;
    case ControlClass::TButton: {
      auto button = std::make_unique<TButton>(description, scale_);
      button->OnClick = BindHandler(description.on_click);
      control = std::move(button);
      break;
    }
  }
  controls_.push_back(std::move(control));
}

// GTK takes the control under the pointer, for a drop, to be the first child of the client area
// that covers the point, and the caption strips lie under the upper fields. So the fields and the
// button go in before the captions, and text dropped on a field reaches that field.
void TForm::PlaceControls() {
  for (const bool captions : {false, true}) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      const ControlDescription& description = description_.controls[i];
      if ((description.control_class == ControlClass::TLabel) != captions) continue;
      gtk_fixed_put(GTK_FIXED(client_), controls_[i]->Widget(), scale_.Edge(description.left),
                    scale_.Edge(description.top));
    }
  }
}

int TForm::ClientWidth() const { return scale_.Edge(description_.client_width); }
int TForm::ClientHeight() const { return scale_.Edge(description_.client_height); }

TNotifyEvent TForm::BindHandler(std::string_view name) {
  if (name.empty()) return {};
  const auto method = std::ranges::find(methods_, name, &PublishedMethod::name);
  if (method == methods_.end()) {
    throw std::logic_error("no published method " + std::string(name));
  }
  return [this, invoke = method->invoke](TObject* sender) { invoke(*this, sender); };
}

TControl& TForm::FindControl(std::string_view name) const {
  const auto control = std::ranges::find(controls_, name, &TControl::Name);
  if (control == controls_.end()) throw std::logic_error("no control " + std::string(name));
  return **control;
}

// Assistive technology reads each control by its name, without the padding and units that its
// caption has on screen, and each field with the strip that captions it. Without an
// accessibility toolkit loaded (GTK_MODULES=gail, as assistive technology sets it) there is
// nobody to read them, and start-up does not pay for the accessible objects.
void TForm::DescribeForAssistiveTechnology() {
  if (atk_get_toolkit_name() == nullptr) return;
  window_.Connect("focus-in-event", G_CALLBACK(WindowFocusChanged), this);
  window_.Connect("focus-out-event", G_CALLBACK(WindowFocusChanged), this);
  for (const ControlDescription& description : description_.controls) {
    AtkObject* control = gtk_widget_get_accessible(FindControl(description.name).Widget());
    if (!description.accessible_name.empty()) {
      atk_object_set_name(control, std::string(description.accessible_name).c_str());
    }
    if (!description.accessible_description.empty()) {
      atk_object_set_description(control, std::string(description.accessible_description).c_str());
    }
    if (description.focus_control.empty()) continue;
    const auto field = std::ranges::find(description_.controls, description.focus_control,
                                         &ControlDescription::name);
    if (field != description_.controls.end() && !field->accessible_name.empty()) {
      atk_object_set_name(control, std::string(field->accessible_name).c_str());
    }
    AtkObject* field_accessible =
        gtk_widget_get_accessible(FindControl(description.focus_control).Widget());
    atk_object_add_relationship(control, ATK_RELATION_LABEL_FOR, field_accessible);
    atk_object_add_relationship(field_accessible, ATK_RELATION_LABELLED_BY, control);
  }
}

void TForm::SetFocusChain() {
  std::vector<const ControlDescription*> focusable;
  for (const ControlDescription& description : description_.controls) {
    if (description.tab_order >= 0) focusable.push_back(&description);
  }
  std::ranges::stable_sort(focusable, {}, &ControlDescription::tab_order);
  GList* chain = nullptr;
  for (const ControlDescription* description : focusable) {
    chain = g_list_append(chain, FindControl(description->name).Widget());
  }
  gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain);
  g_list_free(chain);
}

// Centred on the first monitor: its own size, without the frame, at ((W - w) div 2,
// (H - h) div 2). The monitor's origin is not added.
void TForm::PlaceOnScreen() {
  if (description_.position != Position::poScreenCenter) {
    gtk_window_move(GTK_WINDOW(Window()), scale_.Edge(description_.left),
                    scale_.Edge(description_.top));
    return;
  }
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(gtk_widget_get_screen(Window()), 0, &monitor);
  gtk_window_move(GTK_WINDOW(Window()), (monitor.width - ClientWidth()) / 2,
                  (monitor.height - ClientHeight()) / 2);
}

void TForm::Decorate() {
  gtk_widget_realize(Window());
  GdkWindow* frame = gtk_widget_get_window(Window());
  gdk_window_set_decorations(frame,
                             DecorationsFor(description_.border_style, description_.border_icons));
  gdk_window_set_functions(frame,
                           FunctionsFor(description_.border_style, description_.border_icons));
}

void TForm::Show() {
  PlaceOnScreen();
  Decorate();
  if (!description_.active_control.empty()) {
    gtk_widget_grab_focus(FindControl(description_.active_control).Widget());
  }
  gtk_widget_show_all(Window());
}

void TForm::DoCreate() {
  if (on_create_) on_create_(this);
}

}  // namespace gui

#include "gui/controls.h"

#include <array>
#include <cmath>

#include "gui/dispatch.h"
#include "gui/gtk.h"

namespace gui {

namespace {

GdkColor ToGdk(Color color) {
  constexpr guint16 kScale = 257;  // 0..255 to 0..65535
  return GdkColor{0, static_cast<guint16>(color.red * kScale),
                  static_cast<guint16>(color.green * kScale),
                  static_cast<guint16>(color.blue * kScale)};
}

// The relative luminance of a colour, as contrast ratios are worked out (WCAG 2).
double Luminance(Color color) {
  const auto linear = [](std::uint8_t value) {
    const double v = value / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// Black or white, whichever stands out more from the colour.
Color Contrasting(Color color) {
  const double luminance = Luminance(color);
  return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? clBlack : Color{255, 255, 255};
}

// The colours a control fixes. A text colour chosen without its background (or the reverse)
// would meet whatever the theme puts under (or over) it: dark text on a dark theme's fields, a
// light theme text on a light strip. So where one is fixed, the other is too.
struct Colours {
  std::optional<Color> text;
  std::optional<Color> background;
};

Colours ColoursOf(const ControlDescription& description) {
  Colours colours{description.font ? description.font->color : std::nullopt, description.color};
  if (colours.text && !colours.background) colours.background = Contrasting(*colours.text);
  if (colours.background && !colours.text) colours.text = Contrasting(*colours.background);
  return colours;
}

void SetColor(GtkRcStyle* style, GtkRcFlags component, GtkStateType state, Color color) {
  GdkColor* colors = component == GTK_RC_FG     ? style->fg
                     : component == GTK_RC_BG   ? style->bg
                     : component == GTK_RC_TEXT ? style->text
                                                : style->base;
  colors[state] = ToGdk(color);
  style->color_flags[state] = static_cast<GtkRcFlags>(style->color_flags[state] | component);
}

// The look a control asks for, applied to its widget in one go: each separate change would
// make GTK work out the widget's style again.
struct Look {
  const Font* font = nullptr;
  Scale scale;
  const std::optional<Color>* foreground = nullptr;  // labels' text
  const std::optional<Color>* text = nullptr;        // fields' text
  const std::optional<Color>* base = nullptr;        // fields' background
  const std::optional<Color>* background = nullptr;  // buttons' face, in every state but pressed
};

bool Has(const std::optional<Color>* color) { return color != nullptr && color->has_value(); }

void ApplyLook(GtkWidget* widget, const Look& look) {
  if (!look.font && !Has(look.foreground) && !Has(look.text) && !Has(look.base) &&
      !Has(look.background)) {
    return;
  }
  GtkRcStyle* style = gtk_rc_style_new();
  if (look.font != nullptr) {
    style->font_desc = pango_font_description_new();
    pango_font_description_set_family(style->font_desc, std::string(look.font->name).c_str());
    pango_font_description_set_weight(style->font_desc,
                                      look.font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    const int pixels = look.font->height < 0 ? -look.font->height : look.font->height;
    pango_font_description_set_absolute_size(style->font_desc,
                                             std::round(look.scale.Pixels(pixels) * PANGO_SCALE));
  }
  constexpr std::array kShownStates = {GTK_STATE_NORMAL, GTK_STATE_ACTIVE, GTK_STATE_PRELIGHT};
  if (Has(look.foreground)) {
    for (GtkStateType state : kShownStates) SetColor(style, GTK_RC_FG, state, **look.foreground);
  }
  if (Has(look.background)) {
    for (GtkStateType state : kShownStates) SetColor(style, GTK_RC_BG, state, **look.background);
  }
  if (Has(look.text)) SetColor(style, GTK_RC_TEXT, GTK_STATE_NORMAL, **look.text);
  if (Has(look.base)) SetColor(style, GTK_RC_BASE, GTK_STATE_NORMAL, **look.base);
  gtk_widget_modify_style(widget, style);
  g_object_unref(style);
}

// A theme engine may draw a widget from images and never use its colours (the pixbuf engine of
// Adwaita draws fields and buttons so): the widget of that name, which has colours of its own,
// is drawn by GTK's own engine, as `engine "" {}` asks. Only a gtkrc's style can say that (a
// style given to the widget itself cannot), and one whose pattern names the widget comes before
// the theme's styles for its class.
void DrawWithOwnColours(const std::string& name) {
  const std::string rc = "style \"quillfen-own-colours\" { engine \"\" {} }\nwidget \"*." + name +
                         "\" style \"quillfen-own-colours\"\n";
  gtk_rc_parse_string(rc.c_str());
}

bool FixesColours(const ControlDescription& description) {
  const Colours colours = ColoursOf(description);
  return colours.text.has_value() || colours.background.has_value();
}

GtkWidget* NewLabel(const ControlDescription& description, Scale scale) {
  GtkWidget* label = gtk_label_new(std::string(description.text).c_str());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
  gtk_misc_set_padding(GTK_MISC(label), 0, 0);
  gtk_widget_set_size_request(label, scale.Length(description.left, description.width),
                              scale.Length(description.top, description.height));
  const Colours colours = ColoursOf(description);
  ApplyLook(label, {.font = description.font ? &*description.font : nullptr,
                    .scale = scale,
                    .foreground = &colours.text});
  return label;
}

GtkWidget* NewEntry(const ControlDescription& description, Scale scale) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), std::string(description.text).c_str());
  gtk_widget_set_size_request(
      entry, scale.Length(description.left, description.width),
      description.auto_size ? -1 : scale.Length(description.top, description.height));
  const Colours colours = ColoursOf(description);
  ApplyLook(entry, {.font = description.font ? &*description.font : nullptr,
                    .scale = scale,
                    .text = &colours.text,
                    .base = &colours.background});
  return entry;
}

GtkWidget* NewButton(const ControlDescription& description, Scale scale) {
  GtkWidget* button = gtk_button_new_with_label(std::string(description.text).c_str());
  gtk_widget_set_size_request(button, scale.Length(description.left, description.width),
                              scale.Length(description.top, description.height));
  const Colours colours = ColoursOf(description);
  ApplyLook(button, {.scale = scale, .background = &colours.background});
  ApplyLook(gtk_bin_get_child(GTK_BIN(button)),
            {.font = description.font ? &*description.font : nullptr,
             .scale = scale,
             .foreground = &colours.text});
  return button;
}

bool HasModifiers(const GdkEventKey* event) {
  return (event->state & gtk_accelerator_get_default_mod_mask()) != 0;
}

// Whether the widget holds its window's focus, even while that window is not the active one.
bool IsFocusOfItsWindow(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return GTK_IS_WINDOW(toplevel) && gtk_window_get_focus(GTK_WINDOW(toplevel)) == widget;
}

bool IsEnter(guint keyval) {
  return keyval == GDK_Return || keyval == GDK_KP_Enter || keyval == GDK_ISO_Enter;
}

}  // namespace

TControl::TControl(const ControlDescription& description, GtkWidget* widget)
    : widget_(widget, OwnedWidget::Kind::kChild), name_(description.name) {
  gtk_widget_set_name(Widget(), name_.c_str());
}

// ---- TLabel ----

struct LabelSignals {
  // Fills the strip before GTK draws the caption over it.
  static gboolean Expose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
    return Dispatch([&] { return Paint(widget, event, *static_cast<const TLabel*>(data)); });
  }

  static gboolean Paint(GtkWidget* widget, GdkEventExpose* event, const TLabel& label) {
    if (!label.has_color_) return FALSE;
    cairo_t* cairo = gdk_cairo_create(event->window);
    gdk_cairo_region(cairo, event->region);
    cairo_clip(cairo);
    const GdkColor color = ToGdk(label.color_);
    gdk_cairo_set_source_color(cairo, &color);
    cairo_rectangle(cairo, widget->allocation.x, widget->allocation.y, widget->allocation.width,
                    widget->allocation.height);
    cairo_fill(cairo);
    cairo_destroy(cairo);
    return FALSE;
  }
};

TLabel::TLabel(const ControlDescription& description, Scale scale)
    : TControl(description, NewLabel(description, scale)),
      color_(ColoursOf(description).background.value_or(Color{})),
      has_color_(ColoursOf(description).background.has_value()),
      scale_(scale),
      font_(description.font) {
  Connect("expose-event", G_CALLBACK(LabelSignals::Expose));
  KeepDesignWidth();
}

// A caption's glyphs are as wide as the font's hinting rounds them to whole pixels at each size,
// so a caption scaled by its font size alone comes out narrower or wider than its design
// scaled: a word that runs of spaces put beside a field could slide under it. Spacing the
// letters by the difference, spread over them, gives the caption its design width times the
// scale. (Fonts in points, the desktop's, have no design width.)
void TLabel::KeepDesignWidth() {
  if (scale_.factor == 1.0 || !font_) return;
  GtkLabel* label = GTK_LABEL(Widget());
  const char* text = gtk_label_get_text(label);
  const glong characters = g_utf8_strlen(text, -1);
  if (characters < 2) return;
  PangoLayout* layout = pango_layout_new(gtk_widget_get_pango_context(Widget()));
  pango_layout_set_text(layout, text, -1);
  const auto width_at = [&](double pixels) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, std::string(font_->name).c_str());
    pango_font_description_set_weight(font, font_->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, std::round(pixels * PANGO_SCALE));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<double>(logical.width);
  };
  const int pixels = font_->height < 0 ? -font_->height : font_->height;
  const double design = width_at(pixels) * scale_.factor;
  const double scaled = width_at(scale_.Pixels(pixels));
  g_object_unref(layout);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(
      attributes,
      pango_attr_letter_spacing_new(static_cast<int>(std::lround((design - scaled) / characters))));
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

std::string TLabel::Caption() const { return gtk_label_get_text(GTK_LABEL(Widget())); }

void TLabel::SetCaption(std::string_view caption) {
  gtk_label_set_text(GTK_LABEL(Widget()), std::string(caption).c_str());
  KeepDesignWidth();
}

// ---- TEdit ----

struct EditSignals {
  static gboolean ButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    return Dispatch([&] {
      auto* edit = static_cast<TEdit*>(data);
      if (event->type == GDK_BUTTON_PRESS && event->button == 1 && !IsFocusOfItsWindow(widget)) {
        edit->select_on_click_release_ = edit->auto_select_;
      }
      return FALSE;
    });
  }

  static gboolean FocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    return Dispatch([&] {
      static_cast<TEdit*>(data)->select_on_click_release_ = false;
      return FALSE;
    });
  }

  // Up and Down move the caret like Left and Right; the focus stays in the field.
  static gboolean KeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
    return Dispatch([&] { return MoveCaretVertically(widget, event); });
  }

  static gboolean MoveCaretVertically(GtkWidget* widget, const GdkEventKey* event) {
    if (HasModifiers(event)) return FALSE;
    int step = 0;
    if (event->keyval == GDK_Up || event->keyval == GDK_KP_Up) step = -1;
    if (event->keyval == GDK_Down || event->keyval == GDK_KP_Down) step = 1;
    if (step == 0) return FALSE;
    g_signal_emit_by_name(widget, "move-cursor", GTK_MOVEMENT_VISUAL_POSITIONS, step, FALSE);
    return TRUE;
  }

  // Runs after GTK has handled the event, whatever its handlers returned.
  static void EventAfter(GtkWidget* widget, GdkEvent* event, gpointer data) {
    Dispatch([&] { SelectAfterRelease(widget, event, static_cast<TEdit*>(data)); });
  }

  static void SelectAfterRelease(GtkWidget* widget, const GdkEvent* event, TEdit* edit) {
    const bool first_click_released = event->type == GDK_BUTTON_RELEASE &&
                                      event->button.button == 1 && edit->select_on_click_release_;
    const bool enter_released = event->type == GDK_KEY_RELEASE && IsEnter(event->key.keyval);
    if (first_click_released) edit->select_on_click_release_ = false;
    if (first_click_released || enter_released) {
      gtk_editable_select_region(GTK_EDITABLE(widget), 0, -1);
    }
  }
};

TEdit::TEdit(const ControlDescription& description, Scale scale)
    : TControl(description, NewEntry(description, scale)), auto_select_(description.auto_select) {
  if (FixesColours(description)) DrawWithOwnColours(Name());
  Connect("button-press-event", G_CALLBACK(EditSignals::ButtonPress));
  Connect("focus-out-event", G_CALLBACK(EditSignals::FocusOut));
  Connect("key-press-event", G_CALLBACK(EditSignals::KeyPress));
  Connect("event-after", G_CALLBACK(EditSignals::EventAfter));
}

std::string TEdit::Text() const { return gtk_entry_get_text(GTK_ENTRY(Widget())); }

void TEdit::SetText(std::string_view text) {
  gtk_entry_set_text(GTK_ENTRY(Widget()), std::string(text).c_str());
}

// ---- TButton ----

namespace {

void ButtonClicked(GtkButton*, gpointer data) {
  auto* button = static_cast<TButton*>(data);
  Dispatch([button] {
    if (button->OnClick) button->OnClick(button);
  });
}

// The arrow keys move the focus to the next (Right, Down) or previous (Left, Up) control in the
// tab order instead of to the nearest one on screen.
gboolean MoveFocusAlongTabOrder(GtkWidget* widget, const GdkEventKey* event) {
  if (HasModifiers(event)) return FALSE;
  GtkDirectionType direction;
  switch (event->keyval) {
    case GDK_Right:
    case GDK_KP_Right:
    case GDK_Down:
    case GDK_KP_Down:
      direction = GTK_DIR_TAB_FORWARD;
      break;
    case GDK_Left:
    case GDK_KP_Left:
    case GDK_Up:
    case GDK_KP_Up:
      direction = GTK_DIR_TAB_BACKWARD;
      break;
    default:
      return FALSE;
  }
  g_signal_emit_by_name(gtk_widget_get_toplevel(widget), "move-focus", direction);
  return TRUE;
}

gboolean ButtonKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return Dispatch([&] { return MoveFocusAlongTabOrder(widget, event); });
}

}  // namespace

TButton::TButton(const ControlDescription& description, Scale scale)
    : TControl(description, NewButton(description, scale)) {
  if (FixesColours(description)) DrawWithOwnColours(Name());
  Connect("clicked", G_CALLBACK(ButtonClicked));
  Connect("key-press-event", G_CALLBACK(ButtonKeyPress));
}

void TButton::Click() { gtk_button_clicked(GTK_BUTTON(Widget())); }

}  // namespace gui

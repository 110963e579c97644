// A window described as data: the window's properties and its controls in creation order, with
// only the properties that differ from each class's defaults. Event properties name handlers.
// Positions, sizes and font sizes are pixels at 96 dpi; the window is drawn at the desktop's
// scale (gui/scale.h). A control that fixes its text colour or its background has both fixed:
// the one not described is black or white, whichever stands out more from the other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace gui {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color clMaroon{128, 0, 0};
inline constexpr Color clGray{128, 128, 128};
inline constexpr Color clLime{0, 255, 0};
inline constexpr Color clYellow{255, 255, 0};
inline constexpr Color clAqua{0, 255, 255};
inline constexpr Color clSkyBlue{166, 202, 240};

struct Font {
  std::string_view name;
  int height = 0;  // negative: a size in pixels; the sign is not used for drawing
  bool bold = false;
  std::optional<Color> color;  // none: the theme's text colour for the control
};

enum class ControlClass { TLabel, TEdit, TButton };
enum class Position { poDesigned, poScreenCenter };
enum class BorderStyle { bsSizeable, bsSingle };

struct BorderIcons {
  bool biSystemMenu = true;
  bool biMinimize = true;
  bool biMaximize = true;
};

struct ControlDescription {
  ControlClass control_class = ControlClass::TLabel;
  std::string_view name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::optional<Color> color;      // none: the theme's colour for the control
  std::optional<Font> font;        // none: ParentFont, the window's font
  std::string_view text;           // Caption of labels and buttons, Text of fields
  int tab_order = -1;              // none for controls that take no focus
  bool auto_size = false;          // fields: the toolkit's natural height for their font
  bool auto_select = false;        // fields: select the whole text on entry
  std::string_view focus_control;  // labels: the field that the label captions
  std::string_view on_click;
  // What assistive technology calls the control, and what it adds about it (units), where its
  // own text does not say it plainly; a caption takes the name of the field that it captions.
  std::string_view accessible_name;
  std::string_view accessible_description;
};

struct FormDescription {
  std::string_view name;
  std::string_view caption;
  int left = 0;
  int top = 0;
  int client_width = 0;
  int client_height = 0;
  Position position = Position::poDesigned;
  BorderStyle border_style = BorderStyle::bsSizeable;
  BorderIcons border_icons;
  std::string_view active_control;
  std::span<const unsigned char> icon;  // an icon file, shown as the window's icon
  std::string_view on_create;
  std::span<const ControlDescription> controls;
  // What assistive technology calls the window's announcements of new results (its status).
  std::string_view status_name;
};

}  // namespace gui

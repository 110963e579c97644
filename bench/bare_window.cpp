// The yardstick for Quillfen's start-up: plain GTK+ 2 code that builds the same window with the
// same eleven widgets, texts, fonts and colours, and nothing else.
#include <string>

#include "app/window_texts.h"
#include "calc/print_size.h"
#include "gui/gtk.h"

namespace {

// One row of the window: position and size in pixels inside the fixed container, where a height of
// -1 leaves the height to GTK.
struct Widget {
  enum Kind { kLabel, kEntry, kButton } kind;
  int left, top, width, height;
  std::string_view text;
  const char* font;  // null: the desktop's font
  const char* background;
};

constexpr const char* kBold = "Arial Bold 13px";
constexpr const char* kRegular = "Arial 13px";

namespace texts = window_texts;

// Must stay above kWidgets: the table holds a view of this string, and objects in one source file
// are initialised from top to bottom.
const std::string kReadout = std::string(texts::kMegapixelsCaption) + "3.145728";

const Widget kWidgets[] = {
    {Widget::kLabel, 8, 4, 440, 30, texts::kResolutionCaption, kBold, "#ffff00"},
    {Widget::kLabel, 8, 54, 440, 31, texts::kWidthCaption, kBold, "#00ff00"},
    {Widget::kLabel, 8, 85, 440, 29, texts::kHeightCaption, kBold, "#00ffff"},
    {Widget::kLabel, 8, 124, 336, 30, kReadout, kRegular, "#800000"},
    {Widget::kEntry, 360, 8, 56, -1, calc::kDefaultResolution, kRegular, nullptr},
    {Widget::kEntry, 288, 56, 56, -1, texts::kDefaultWidth, kRegular, nullptr},
    {Widget::kEntry, 288, 88, 56, -1, texts::kDefaultHeight, kRegular, nullptr},
    {Widget::kButton, 352, 124, 96, 30, texts::kCalculate, kRegular, nullptr},
    {Widget::kEntry, 8, 160, 440, -1, texts::kWholeSizeHeading, kBold, nullptr},
    {Widget::kEntry, 8, 188, 440, -1, "", nullptr, "#808080"},
    {Widget::kEntry, 8, 216, 440, -1, texts::kDoubledResolutionHeading, nullptr, "#a6caf0"},
};

}  // namespace

int main(int argc, char** argv) {
  // Has to come before any widget is made; it also takes GTK's own options out of argv.
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* fixed = gtk_fixed_new();
  // A GtkFixed has no window of its own by default, and this has to be chosen before the widget is
  // realized.
  gtk_fixed_set_has_window(GTK_FIXED(fixed), TRUE);
  // The widest rows end at 8 + 440 = 448, and the lowest starts at 216, which leaves it 34 pixels.
  gtk_widget_set_size_request(fixed, 455, 250);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  for (const Widget& w : kWidgets) {
    // A string_view promises no terminating zero, which the C functions below need.
    const std::string text(w.text);
    GtkWidget* widget = w.kind == Widget::kLabel    ? gtk_label_new(text.c_str())
                        : w.kind == Widget::kButton ? gtk_button_new_with_label(text.c_str())
                                                    : gtk_entry_new();
    // gtk_entry_new takes no text, so entries get theirs here, while labels and buttons received
    // it when made.
    if (w.kind == Widget::kEntry) gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
    if (w.font != nullptr) {
      PangoFontDescription* font = pango_font_description_from_string(w.font);
      gtk_widget_modify_font(widget, font);
      // The widget keeps its own copy of the description, so this one is freed at once.
      pango_font_description_free(font);
    }
    if (w.background != nullptr) {
      GdkColor colour;
      gdk_color_parse(w.background, &colour);
      gtk_widget_modify_base(widget, GTK_STATE_NORMAL, &colour);
      // The struct can be reused for the text colour, since GTK has already copied the base
      // colour.
      gdk_color_parse("#000000", &colour);
      gtk_widget_modify_text(widget, GTK_STATE_NORMAL, &colour);
      // Drawn by GTK's own engine whatever the theme, as the program's coloured fields are.
      const std::string name = "Field" + std::to_string(w.top);
      // The name ties the widget to the style parsed next: the row at top 188 becomes "Field188".
      // Coloured rows need different tops, or they would share a name; the button also sits at 124
      // but has no background and gets no name.
      gtk_widget_set_name(widget, name.c_str());
      gtk_rc_parse_string(("style \"own-colours\" { engine \"\" {} }\nwidget \"*." + name +
                           "\" style \"own-colours\"\n")
                              .c_str());
    }
    gtk_widget_set_size_request(widget, w.width, w.height);
    gtk_fixed_put(GTK_FIXED(fixed), widget, w.left, w.top);
  }
  // Closing the window ends gtk_main, and with it the program.
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

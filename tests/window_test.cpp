/*
 * Builds the real form on an X server for the window tests and checks its layout, painting,
 * keyboard and mouse handling and what it reports to assistive technology; the two Icon tests at
 * the end call the icon decoder without a window. The fixture creates a new form before a test and
 * releases it afterwards, so each window test starts from the same texts, 300, 2048 and 1536 in
 * the first three fields, with Edit1 focused. Tables of rows feed the parameterized tests, one
 * window per row. Key and Click process pending events before they return, so focus, selection and
 * texts can be read straight after them.
 */
#include <string>
#include <vector>

#include "embedded/main_icon.h"
#include "gui/icon.h"
#include "tests/window_fixture.h"

namespace quillfen_test {
namespace {

TEST_F(WindowTest, HasTheDescribedCaptionSizeAndFrame) {
  GtkWindow* window = GTK_WINDOW(Form1->Window());
  EXPECT_STREQ(gtk_window_get_title(window), "Расчет размера печатаемого изображения");
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(width, 455);
  EXPECT_EQ(height, 250);
  EXPECT_FALSE(gtk_window_get_resizable(window));
  EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(window));
  GdkPixbuf* icon = gtk_window_get_icon(window);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 93);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 93);
  // Every pixel is opaque.
  const int stride = gdk_pixbuf_get_rowstride(icon);
  // The alpha byte is the last of a pixel's four, hence the offset 3 below. A row starts at y *
  // stride, not y * 93 * 4, because a pixbuf may pad its rows.
  const guchar* pixels = gdk_pixbuf_get_pixels(icon);
  const int channels = gdk_pixbuf_get_n_channels(icon);
  ASSERT_EQ(channels, 4);
  for (int y = 0; y < 93; ++y) {
    for (int x = 0; x < 93; ++x) ASSERT_EQ(pixels[y * stride + x * 4 + 3], 255) << x << "," << y;
  }
  // The decorations are read from the GdkWindow, so the window must already be realized, which
  // showing it in SetUp ensures.
  GdkWMDecoration decorations;
  ASSERT_TRUE(gdk_window_get_decorations(gtk_widget_get_window(GTK_WIDGET(window)), &decorations));
  // GDK's flags add up to this as title 8 + menu 16 + minimize 32. The maximize and resize-handle
  // bits must stay clear, in keeping with a window that can't be resized.
  EXPECT_EQ(static_cast<int>(decorations), 56);
}

// One control's expected rectangle in pixels. The name is both the key for finding the control and
// the suffix of the generated test's name, so it must be unique and made of letters, digits or
// underscores.
struct Placement {
  const char* name;
  int left;
  int top;
  int width;
  int height;  // of labels and the button; fields take their natural height
};

class ControlPlacement : public WindowTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(ControlPlacement, IsWhereTheDescriptionPutsIt) {
  const Placement& p = GetParam();
  GtkAllocation allocation;
  gtk_widget_get_allocation(W(p.name), &allocation);
  EXPECT_EQ(allocation.x, p.left);
  EXPECT_EQ(allocation.y, p.top);
  EXPECT_EQ(allocation.width, p.width);
  // A field's height depends on the font and theme, so it is compared with what the widget itself
  // requests rather than with the table. The lower bound of 15 keeps a collapsed field from
  // passing merely because its request is equally small.
  if (GTK_IS_ENTRY(W(p.name))) {
    GtkRequisition natural;
    gtk_widget_size_request(W(p.name), &natural);
    EXPECT_EQ(allocation.height, natural.height);
    EXPECT_GT(allocation.height, 15);
  } else {
    EXPECT_EQ(allocation.height, p.height);
  }
}

// Label2 covers rows 54 to 84 (54 + 31 = 85) and Label3 begins at row 85. The painting tests
// further down rely on these edges, so a changed rectangle here means changed sample points there.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlPlacement,
    ::testing::Values(Placement{"Label1", 8, 4, 440, 30}, Placement{"Label2", 8, 54, 440, 31},
                      Placement{"Label3", 8, 85, 440, 29}, Placement{"Label6", 8, 124, 336, 30},
                      Placement{"Edit1", 360, 8, 56, 25}, Placement{"Edit2", 288, 56, 56, 25},
                      Placement{"Edit3", 288, 88, 56, 25}, Placement{"Button1", 352, 124, 96, 30},
                      Placement{"Edit4", 8, 160, 440, 25}, Placement{"Edit5", 8, 188, 440, 29},
                      Placement{"Edit6", 8, 216, 440, 29}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// One control's expected text and font. With own_font false the control must have the window's
// font, and bold isn't looked at.
struct Look {
  const char* name;
  const char* text;
  bool own_font;
  bool bold;
};

class ControlLook : public WindowTest, public ::testing::WithParamInterface<Look> {};

TEST_P(ControlLook, HasItsTextAndFont) {
  const Look& look = GetParam();
  GtkWidget* widget = W(look.name);
  if (GTK_IS_ENTRY(widget)) {
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget)), look.text);
  } else {
    // A button draws its caption through a child label, so both the text and the font are read
    // from that child.
    if (GTK_IS_BUTTON(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget)), look.text);
  }
  const PangoFontDescription* font = gtk_widget_get_style(widget)->font_desc;
  if (look.own_font) {
    EXPECT_STREQ(pango_font_description_get_family(font), "Arial");
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(font));
    // Pango stores sizes multiplied by PANGO_SCALE. As the size is absolute, this means 13 device
    // units, which don't vary with the screen's resolution as points would.
    EXPECT_EQ(pango_font_description_get_size(font), 13 * PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(font),
              look.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  } else {
    const PangoFontDescription* window_font = gtk_widget_get_style(Form1->Window())->font_desc;
    EXPECT_TRUE(pango_font_description_equal(font, window_font));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlLook,
    ::testing::Values(
        Look{"Label1", "  Выбранное значение dpi при печати составляет:", true, true},
        Look{"Label2", "  Размер фотографии по горизонтали                          точек", true,
             true},
        Look{"Label3", "  Размер фотографии по вертикали                             точек", true,
             true},
        Look{"Label6", "  Мегапиксели: 3.145728", true, false}, Look{"Edit1", "300", true, false},
        Look{"Edit2", "2048", true, false}, Look{"Edit3", "1536", true, false},
        Look{"Button1", "Рассчитать", true, false},
        Look{"Edit4", "Размер печатаемого снимка:", true, true}, Look{"Edit5", "", false, false},
        Look{"Edit6", "Размер снимка при dpi умноженном на 2 составит:", false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The sample points lie inside the strips but away from their glyphs: column 9 falls in the
// leading blanks of the captions, and column 440 is near the right end of Label1, which covers
// columns 8 to 447.
TEST_F(WindowTest, PaintsTheCaptionStripsOpaqueInTheirColours) {
  EXPECT_EQ(Pixel(440, 6), gui::clYellow);
  EXPECT_EQ(Pixel(9, 80), gui::clLime);
  EXPECT_EQ(Pixel(9, 112), gui::clAqua);
  EXPECT_EQ(Pixel(9, 152), gui::clMaroon);
  // Label2 ends at row 84 and Label3 starts at row 85: no gap between them.
  EXPECT_EQ(Pixel(100, 84), gui::clLime);
  EXPECT_EQ(Pixel(100, 85), gui::clAqua);
}

TEST_F(WindowTest, ClipsACaptionAtTheEdgeOfItsStrip) {
  auto& readout = Form1->Find<gui::TLabel>("Label6");
  // Sixty wide letters need far more than the label's 336 pixels, so an unclipped caption would
  // run into the gap before the button. The events must be processed before pixels are read, or
  // the old caption would still be on screen.
  readout.SetCaption(std::string(60, 'W'));
  ProcessEvents();
  // Between Label6 (columns 8 to 343) and Button1 (from 352) only the window shows, as it does
  // beside the strips on the right.
  const gui::Color window = Pixel(452, 140);
  // These are the 8 free columns between the label and the button, over the label's full 30 rows.
  for (int x = 344; x < 352; ++x) {
    for (int y = 124; y < 154; ++y) ASSERT_EQ(Pixel(x, y), window) << x << "," << y;
  }
}

TEST_F(WindowTest, LaysOutTheRunsOfBlanksSoThatPointsFollowTheField) {
  for (const char* name : {"Label2", "Label3"}) {
    GtkLabel* label = GTK_LABEL(W(name));
    const std::string text = gtk_label_get_text(label);
    // Pango takes a byte index here, and std::string::find returns one, so the Cyrillic text
    // before the word needs no conversion to characters.
    PangoRectangle position;
    pango_layout_index_to_pos(gtk_label_get_layout(label), static_cast<int>(text.find("точек")),
                              &position);
    // The position is in Pango units relative to the layout; 8 is the label's left edge in the
    // client area. The accepted range lies around column 344, where the fields end (288 + 56).
    const int word_left = 8 + PANGO_PIXELS(position.x);
    EXPECT_GE(word_left, 336) << name;
    EXPECT_LE(word_left, 365) << name;
  }
}

TEST_F(WindowTest, OpensWithTheResolutionFieldFocusedAndSelected) {
  EXPECT_EQ(Focused(), W("Edit1"));
  // The text "300" is selected whole, from character 0 to 3.
  EXPECT_EQ(Selection(W("Edit1")), std::make_pair(0, 3));
}

TEST_F(WindowTest, TabAndShiftTabWalkTheTabOrderAndWrap) {
  // Edit1 has the focus at the start and stands last in both lists. Reaching it proves the wrap in
  // the forward direction and gives the backward walk its starting point.
  for (const char* name : {"Edit2", "Edit3", "Button1", "Edit4", "Edit5", "Edit6", "Edit1"}) {
    Key(GDK_Tab);
    EXPECT_EQ(Focused(), W(name)) << "Tab to " << name;
  }
  for (const char* name : {"Edit6", "Edit5", "Edit4", "Button1", "Edit3", "Edit2", "Edit1"}) {
    Key(GDK_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(Focused(), W(name)) << "Shift+Tab to " << name;
  }
}

TEST_F(WindowTest, AFieldEnteredByKeyboardHasItsTextSelected) {
  Key(GDK_Tab);
  EXPECT_EQ(Selection(W("Edit2")), std::make_pair(0, 4));
  // A typed letter replaces the selection, so "2048" becomes "a"; with only a caret in the field,
  // the digits would remain.
  Key(GDK_a);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit2"))), "a");
}

// A key pressed on the button and the field that must then have the focus. Right and Down go
// forward in the tab order, Left and Up go back.
struct ArrowCase {
  guint keyval;
  const char* lands_on;
};

class ArrowOnButton : public WindowTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowOnButton, MovesAlongTheTabOrder) {
  gtk_widget_grab_focus(W("Button1"));
  Key(GetParam().keyval);
  EXPECT_EQ(Focused(), W(GetParam().lands_on));
  EXPECT_GT(Selection(W(GetParam().lands_on)).second, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ArrowOnButton,
                         ::testing::Values(ArrowCase{GDK_Right, "Edit4"},
                                           ArrowCase{GDK_Down, "Edit4"},
                                           ArrowCase{GDK_Left, "Edit3"},
                                           ArrowCase{GDK_Up, "Edit3"}));

TEST_F(WindowTest, ArrowsInAFieldMoveItsCaret) {
  for (guint keyval : {GDK_Left, GDK_Right, GDK_Up, GDK_Down}) {
    gtk_widget_grab_focus(W("Edit2"));
    // Setting the position also drops any selection left by taking the focus, so the key moves a
    // plain caret. From 2 in "2048" it goes to 1 for Left and Up and to 3 for Right and Down.
    gtk_editable_set_position(GTK_EDITABLE(W("Edit2")), 2);
    Key(keyval);
    EXPECT_EQ(Focused(), W("Edit2"));
    const int expected = keyval == GDK_Left || keyval == GDK_Up ? 1 : 3;
    EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(W("Edit2"))), expected) << keyval;
  }
}

TEST_F(WindowTest, EnterAndSpaceOnTheButtonRunTheCommandOncePerPress) {
  for (guint keyval : {GDK_Return, GDK_space, GDK_KP_Enter}) {
    // Clearing the output on each pass shows that this key ran the command, not the one before it.
    // The expected text follows from 2048 / 300 * 2.54 = 17.34 and 1536 / 300 * 2.54 = 13.00,
    // shown as whole centimetres.
    gtk_entry_set_text(GTK_ENTRY(W("Edit4")), "");
    gtk_widget_grab_focus(W("Button1"));
    Key(keyval);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit4"))),
                 "Размер печатаемого снимка: 17 см x 13 см");
  }
}

TEST_F(WindowTest, EnterInAFieldRunsNothingAndSelectsItsText) {
  gtk_editable_set_position(GTK_EDITABLE(W("Edit3")), 1);
  gtk_widget_grab_focus(W("Edit3"));
  // Taking the focus may select the text, so the selection is emptied afterwards, with the caret
  // at 1. The full selection seen below can then come only from Enter.
  gtk_editable_select_region(GTK_EDITABLE(W("Edit3")), 1, 1);
  Key(GDK_Return);
  EXPECT_EQ(Selection(W("Edit3")), std::make_pair(0, 4));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit4"))), "Размер печатаемого снимка:");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(W("Label6"))), "  Мегапиксели: 3.145728");
}

TEST_F(WindowTest, EscapeChangesNothing) {
  Key(GDK_Escape);
  EXPECT_TRUE(gtk_widget_get_visible(Form1->Window()));
  EXPECT_EQ(Focused(), W("Edit1"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit1"))), "300");
}

TEST_F(WindowTest, TheFirstClickIntoAFieldSelectsItsTextAndTheNextPlacesTheCaret) {
  Click(W("Edit2"), 3);
  EXPECT_EQ(Focused(), W("Edit2"));
  EXPECT_EQ(Selection(W("Edit2")), std::make_pair(0, 4));
  // Synthesized clicks share one time stamp: far enough apart, they are no double click.
  Click(W("Edit2"), 20);
  // Equal bounds mean a caret without a selection. Where it lands depends on the font, so its
  // position isn't checked.
  const auto [start, end] = Selection(W("Edit2"));
  EXPECT_EQ(start, end);
  // Leaving and coming back by click selects again.
  Click(W("Edit3"), 12);
  Click(W("Edit2"), 12);
  EXPECT_EQ(Selection(W("Edit2")), std::make_pair(0, 4));
}

TEST_F(WindowTest, TypedTextInAnOutputFieldStaysUntilTheNextCalculate) {
  gtk_entry_set_text(GTK_ENTRY(W("Edit5")), "my note");
  Key(GDK_Tab);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit5"))), "my note");
  // Emits the button's click directly, without moving the focus. The exact width is 2048 * 2.54 /
  // 300 = 17.33973..., shown to 15 significant digits, while 1536 * 2.54 / 300 = 13.0048 shows no
  // trailing zeros.
  gtk_button_clicked(GTK_BUTTON(W("Button1")));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(W("Edit5"))),
               "Точнее: 17.3397333333333 см x 13.0048 см");
}

TEST_F(WindowTest, AssistiveTechnologyReadsEachFieldWithItsCaption) {
  for (const auto& [caption, field] :
       {std::pair{"Label1", "Edit1"}, std::pair{"Label2", "Edit2"}, std::pair{"Label3", "Edit3"}}) {
    AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(W(field)));
    AtkRelation* labelled_by =
        atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    ASSERT_NE(labelled_by, nullptr) << field;
    // The array belongs to the relation and isn't freed here; only the relation set is a reference
    // that the caller must give back.
    GPtrArray* targets = atk_relation_get_target(labelled_by);
    ASSERT_EQ(targets->len, 1u);
    AtkObject* label = gtk_widget_get_accessible(W(caption));
    EXPECT_EQ(g_ptr_array_index(targets, 0), label);
    EXPECT_EQ(atk_object_get_role(label), ATK_ROLE_LABEL);
    // The caption is read by the field's name, not by its padded text.
    EXPECT_STREQ(atk_object_get_name(label),
                 atk_object_get_name(gtk_widget_get_accessible(W(field))));
    g_object_unref(relations);
  }
}

TEST_F(WindowTest, AssistiveTechnologyNamesEachControlAndItsUnits) {
  struct Expected {
    const char* control;
    AtkRole role;
    const char* name;
    const char* description;
  };
  const Expected controls[] = {
      {"Edit1", ATK_ROLE_TEXT, "Выбранное значение dpi при печати", "точек на дюйм"},
      {"Edit2", ATK_ROLE_TEXT, "Размер фотографии по горизонтали", "точек"},
      {"Edit3", ATK_ROLE_TEXT, "Размер фотографии по вертикали", "точек"},
      {"Button1", ATK_ROLE_PUSH_BUTTON, "Рассчитать", ""},
      {"Edit4", ATK_ROLE_TEXT, "Размер снимка в целых сантиметрах",
       "ширина x высота в сантиметрах"},
      {"Edit5", ATK_ROLE_TEXT, "Точный размер снимка", "ширина x высота в сантиметрах"},
      {"Edit6", ATK_ROLE_TEXT, "Размер снимка при удвоенном dpi", "ширина x высота в сантиметрах"},
      {"Label6", ATK_ROLE_LABEL, "Размер снимка в мегапикселях", ""},
  };
  for (const Expected& expected : controls) {
    AtkObject* accessible = gtk_widget_get_accessible(W(expected.control));
    EXPECT_EQ(atk_object_get_role(accessible), expected.role) << expected.control;
    EXPECT_STREQ(atk_object_get_name(accessible), expected.name) << expected.control;
    // ATK may return null for a description that was not set, so null and "" count as the same.
    const char* description = atk_object_get_description(accessible);
    EXPECT_STREQ(description != nullptr ? description : "", expected.description)
        << expected.control;
  }
  // The readout's text is there for the review keys, as shown.
  AtkObject* readout = gtk_widget_get_accessible(W("Label6"));
  ASSERT_TRUE(ATK_IS_TEXT(readout));
  // An end offset of -1 means up to the end of the text. The returned string is a copy that the
  // caller frees.
  gchar* text = atk_text_get_text(ATK_TEXT(readout), 0, -1);
  EXPECT_STREQ(text, "  Мегапиксели: 3.145728");
  g_free(text);
}

// A field's text in one run of text attributes, counted in characters: a screen reader reads
// the field run by run, and a run that stops short of the end cuts the text that it reads.
TEST_F(WindowTest, AssistiveTechnologyReadsAFieldsWholeTextAsOneRun) {
  // The count is in characters, not UTF-8 bytes. In the camera row 1 + 1 + 4 + 1 + 1 + 1 + 4 = 13
  // characters take 17 bytes, so a run end given in bytes would fail.
  struct Case {
    const char* text;
    int characters;
  };
  const Case cases[] = {
      {"17 см x 13 см", 13},
      {"Размер печатаемого снимка: 17 см x 13 см", 40},
      {"寸法: 17 x 13", 11},
      {"\xF0\x9F\x93\xB7 2048 \xC3\x97 1536", 13},  // a camera (4 bytes), a times sign (2)
      {"عرض 2048", 8},
      {"300", 3},
      {"", 0},
  };
  AtkText* text = ATK_TEXT(gtk_widget_get_accessible(W("Edit4")));
  for (const Case& c : cases) {
    gtk_entry_set_text(GTK_ENTRY(W("Edit4")), c.text);
    ASSERT_EQ(atk_text_get_character_count(text), c.characters) << c.text;
    // Asks at the start, in the middle and just past the last character, for example 0, 6 and 13.
    // Each must give the same run, and for the empty text all three offsets are 0.
    for (const int offset : {0, c.characters / 2, c.characters}) {
      int start = -1;
      int end = -1;
      // Only the bounds matter here, but the returned attribute set belongs to the caller and has
      // to be freed.
      atk_attribute_set_free(atk_text_get_run_attributes(text, offset, &start, &end));
      EXPECT_EQ(start, 0) << c.text << " at " << offset;
      EXPECT_EQ(end, c.characters) << c.text << " at " << offset;
    }
  }
}

// The field's state, asked for as the field's focus is reported, has it focused: a screen reader
// that finds it unfocused passes over the report and later takes the field as its focus without
// naming it.
TEST_F(WindowTest, AFieldsStateHasItFocusedAsItsFocusIsAnnounced) {
  // The window active, as a window manager makes it.
  GdkEvent* focus_in = gdk_event_new(GDK_FOCUS_CHANGE);
  // Freeing the event also releases its window, so the event needs a reference of its own; without
  // it the form's window would lose one that it still needs.
  focus_in->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Form1->Window())));
  focus_in->focus_change.in = TRUE;
  gtk_widget_send_focus_change(Form1->Window(), focus_in);
  gdk_event_free(focus_in);
  // Edit1 already has the focus, so it comes last: each grab then really moves the focus and
  // causes a report.
  for (const char* field : {"Edit2", "Edit3", "Edit4", "Edit1"}) {
    AtkObject* accessible = gtk_widget_get_accessible(W(field));
    struct Report {
      bool reported = false;
      bool focused_in_state = false;
    } report;
    // The plus sign turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast. The results therefore travel through the data pointer.
    const auto on_state_change =
        +[](AtkObject* object, const char* state, gboolean value, gpointer data) {
          // The signal also reports other states and the loss of focus; only the gain of focus
          // counts.
          if (g_strcmp0(state, "focused") != 0 || !value) return;
          auto& seen = *static_cast<Report*>(data);
          // The state is read inside the handler, at the moment of the report. Reading it after
          // the grab would miss a state that is updated too late.
          AtkStateSet* states = atk_object_ref_state_set(object);
          seen.reported = true;
          seen.focused_in_state = atk_state_set_contains_state(states, ATK_STATE_FOCUSED);
          g_object_unref(states);
        };
    const gulong handler =
        g_signal_connect(accessible, "state-change", G_CALLBACK(on_state_change), &report);
    gtk_widget_grab_focus(W(field));
    // The handler holds a pointer to this pass's local report, so it must be gone before the pass
    // ends.
    g_signal_handler_disconnect(accessible, handler);
    EXPECT_TRUE(report.reported) << field;
    EXPECT_TRUE(report.focused_in_state) << field;
    ProcessEvents();
  }
}

TEST(Icon, DecodesTheEmbeddedPictureAsOpaque93By93) {
  const gui::IconImage image = gui::DecodeIcon(embedded::kMainIcon);
  EXPECT_EQ(image.width, 93);
  EXPECT_EQ(image.height, 93);
  // Alpha is every fourth byte, starting at 3, so byte 7 belongs to pixel 7 / 4 = 1.
  for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4) {
    ASSERT_EQ(image.rgba[alpha], 255) << "pixel " << alpha / 4;
  }
}

TEST(Icon, RefusesFilesThatAreNotSuchIcons) {
  const std::span<const unsigned char> icon = embedded::kMainIcon;
  // Each size is a prefix of the valid icon, from nothing at all to one byte short of the whole,
  // so the decoder has to check lengths at several stages of its reading.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{5}, std::size_t{22}, std::size_t{61}, icon.size() - 1}) {
    EXPECT_THROW(gui::DecodeIcon(icon.first(size)), std::runtime_error) << size;
  }
  std::vector<unsigned char> png_entry(icon.begin(), icon.end());
  // In an ICO file with one image, the 6-byte header and 16-byte directory entry put the image at
  // byte 22, and a bitmap header holds its bit count at offset 14. Only this byte differs from the
  // icon that decodes, so the refusal must come from it.
  png_entry[22 + 14] = 32;  // 32 bits a pixel
  EXPECT_THROW(gui::DecodeIcon(png_entry), std::runtime_error);
}

}  // namespace
}  // namespace quillfen_test

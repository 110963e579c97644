// Forms and controls free what they built, on every path.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/window_fixture.h"

namespace quillfen_test {
namespace {

// A weak reference's callback: GObject calls it once as the object is disposed of, with the data
// given at registration, here the address of the test's counter.
void CountFinalized(gpointer finalized, GObject*) { ++*static_cast<int*>(finalized); }

TEST(FormLifetime, ReleasingTheFormsFreesTheWindowAndEveryControl) {
  gui::Application->CreateForm(Form1);
  Form1->Show();
  ProcessEvents();
  int finalized = 0;
  std::vector<GtkWidget*> widgets = {Form1->Window()};
  for (const char* name : {"Label1", "Label2", "Label3", "Label6", "Edit1", "Edit2", "Edit3",
                           "Button1", "Edit4", "Edit5", "Edit6"}) {
    widgets.push_back(Form1->FindControl(name).Widget());
  }
  // Weak references add nothing to the widgets' reference counts, so watching them can't keep them
  // alive and spoil the result.
  for (GtkWidget* widget : widgets) g_object_weak_ref(G_OBJECT(widget), CountFinalized, &finalized);

  gui::Application->ReleaseForms();
  Form1 = nullptr;
  ProcessEvents();
  // Twelve in all: the window and the eleven controls named above. A single leaked widget leaves
  // the count short.
  EXPECT_EQ(finalized, static_cast<int>(widgets.size()));
}

// The list's cells belong to the caller but its windows don't, so freeing the list leaves the
// windows alone.
int TopLevelWindows() {
  GList* windows = gtk_window_list_toplevels();
  const int count = static_cast<int>(g_list_length(windows));
  g_list_free(windows);
  return count;
}

constexpr unsigned char kNotAnIcon[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'};

// Members left out of a case are empty: the first case gives no creation handler and no icon. The
// views and the span own nothing, so they must refer to literals or static data, as kNotAnIcon is.
struct BrokenDescription {
  const char* label;
  std::string_view on_click;
  std::string_view on_create;
  std::span<const unsigned char> icon;
};

void PrintTo(const BrokenDescription& c, std::ostream* out) { *out << c.label; }

// A small form with every kind of control, from a description that fails to build.
class TBrokenForm : public gui::TForm {
 public:
  TBrokenForm() : TForm(Description(), kMethods) {}

  // Static because the base class needs the description before any member of the derived object
  // exists. It must be set before a form is constructed, since Description() follows it unchecked.
  static const BrokenDescription* broken;

 private:
  static const gui::FormDescription& Description() {
    // Static storage keeps the returned reference valid after the call. Both objects are assigned
    // anew on each call instead of being initialized once, or the first case's handlers and icon
    // would serve the later cases too.
    static std::array<gui::ControlDescription, 3> controls;
    static gui::FormDescription form;
    controls = {{{.control_class = gui::ControlClass::TLabel,
                  .name = "Label1",
                  .width = 50,
                  .height = 20,
                  .text = "caption",
                  .focus_control = "Edit1"},
                 {.control_class = gui::ControlClass::TEdit,
                  .name = "Edit1",
                  .top = 20,
                  .width = 50,
                  .height = 20,
                  .text = "300",
                  .tab_order = 0,
                  .auto_select = true},
                 {.control_class = gui::ControlClass::TButton,
                  .name = "Button1",
                  .top = 40,
                  .width = 50,
                  .height = 20,
                  .text = "go",
                  .tab_order = 1,
                  .on_click = broken->on_click}}};
    form = {.name = "Broken",
            .caption = "broken",
            .client_width = 100,
            .client_height = 60,
            .icon = broken->icon,
            .on_create = broken->on_create,
            .controls = controls};
    return form;
  }

  static void Nothing(gui::TForm&, gui::TObject*) {}
  // The one name that a description can resolve, so "Unknown" has nothing to match.
  static constexpr std::array<gui::PublishedMethod, 1> kMethods = {{{"Known", &Nothing}}};
};

const BrokenDescription* TBrokenForm::broken = nullptr;

class FormThatFailsToBuild : public ::testing::TestWithParam<BrokenDescription> {};

// The window would stay in the toolkit's list of windows; a control that was never placed would
// be unreachable, which the sanitizer build's leak check reports.
TEST_P(FormThatFailsToBuild, FreesWhatItBuiltAndLeavesNoReference) {
  TBrokenForm::broken = &GetParam();
  // Compared with the count afterwards, not with zero, so that windows already there don't matter.
  const int windows = TopLevelWindows();
  TBrokenForm* form = nullptr;
  EXPECT_ANY_THROW(gui::Application->CreateForm(form));
  EXPECT_EQ(form, nullptr);
  ProcessEvents();
  EXPECT_EQ(TopLevelWindows(), windows);
}

// Each case is right up to its own fault: the second has a known click handler, and the third has
// both handlers known, which leaves the icon to fail.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, FormThatFailsToBuild,
    ::testing::Values(BrokenDescription{"an unknown click handler, before the button is placed",
                                        "Unknown"},
                      BrokenDescription{"an unknown creation handler, once everything is placed",
                                        "Known", "Unknown"},
                      BrokenDescription{"an icon that is not one", "Known", "Known", kNotAnIcon}),
    [](const auto& param_info) { return std::to_string(param_info.index); });

TEST(ControlLifetime, AControlTakesItsHandlersWithIt) {
  const gui::ControlDescription description{.control_class = gui::ControlClass::TEdit,
                                            .name = "Edit1",
                                            .width = 50,
                                            .height = 20,
                                            .auto_select = true};
  // Turns the new box's floating reference into one that the test owns and gives up at the end.
  GtkWidget* box = g_object_ref_sink(gtk_hbox_new(FALSE, 0));
  auto edit = std::make_unique<gui::TEdit>(description, gui::Scale{});
  GtkWidget* entry = edit->Widget();
  gtk_container_add(GTK_CONTAINER(box), entry);
  // Kept as a bare address, which is only compared after the control is gone, never followed.
  const void* control = edit.get();
  // Matches on the handler's data alone, whatever its signal or function, and gives 0 when no
  // handler has the control's address as its data.
  const auto handlers_of_control = [&] {
    return g_signal_handler_find(entry, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                 const_cast<void*>(control));
  };
  // Without a handler connected at first, finding none after the reset would prove nothing.
  EXPECT_NE(handlers_of_control(), 0u);
  edit.reset();
  EXPECT_EQ(handlers_of_control(), 0u);  // the entry lives on in the box
  g_object_unref(box);
}

}  // namespace
}  // namespace quillfen_test

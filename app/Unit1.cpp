/*
 * Describes the window in constant tables and drives the calculation behind it. The constructor
 * hands the tables to the base form and looks the controls up by name, so the names in both must
 * agree. Texts go from Edit1, Edit2 and Edit3 through the calculation to Edit4, Edit5, Edit6 and
 * Label6. A picture joins that path at its start: it is read in the background, its size is put
 * into Edit2 and Edit3, and Button1 is clicked, so typed and read sizes are worked out by the same
 * code.
 */
#include "app/Unit1.h"

#include <array>
#include <span>

#include "app/window_texts.h"
#include "embedded/main_icon.h"
#include "gui/application.h"
#include "gui/controls.h"
#include "gui/dialog_text.h"

TForm1* Form1 = nullptr;

namespace texts = window_texts;

namespace {

using gui::ControlClass;
using gui::ControlDescription;
using gui::Font;

constexpr int kArialHeight = -13;
// The captions' texts have the colours of their strips' design; the fields and the button take
// their text colour from the theme, as they do their background.
constexpr Font kArialBold{"Arial", kArialHeight, true};
constexpr Font kArial{"Arial", kArialHeight, false};
constexpr Font kArialBoldBlack{"Arial", kArialHeight, true, gui::clBlack};
constexpr Font kArialYellow{"Arial", kArialHeight, false, gui::clYellow};

// Label6 is written out in the table because it has an accessible name, which this function has no
// parameter for.
constexpr ControlDescription Label(std::string_view name, int left, int top, int width, int height,
                                   gui::Color color, Font font, std::string_view caption,
                                   std::string_view focus_control = {}) {
  return {.control_class = ControlClass::TLabel,
          .name = name,
          .left = left,
          .top = top,
          .width = width,
          .height = height,
          .color = color,
          .font = font,
          .text = caption,
          .focus_control = focus_control};
}

// An empty `color` or `font` leaves that choice out of the description. Tab order runs 0 to 2
// through the inputs, 3 for Button1 and 4 to 6 through the outputs, so a control put between them
// shifts the later numbers.
constexpr ControlDescription Edit(std::string_view name, int left, int top, int width, int height,
                                  std::optional<gui::Color> color, std::optional<Font> font,
                                  std::string_view text, int tab_order,
                                  std::string_view accessible_name,
                                  std::string_view accessible_description) {
  return {.control_class = ControlClass::TEdit,
          .name = name,
          .left = left,
          .top = top,
          .width = width,
          .height = height,
          .color = color,
          .font = font,
          .text = text,
          .tab_order = tab_order,
          .auto_size = true,
          .auto_select = true,
          .accessible_name = accessible_name,
          .accessible_description = accessible_description};
}

// clang-format off
const std::array kControls = {
    Label("Label1", 8, 4, 440, 30, gui::clYellow, kArialBoldBlack, texts::kResolutionCaption,
          "Edit1"),
    Label("Label2", 8, 54, 440, 31, gui::clLime, kArialBoldBlack, texts::kWidthCaption, "Edit2"),
    Label("Label3", 8, 85, 440, 29, gui::clAqua, kArialBoldBlack, texts::kHeightCaption, "Edit3"),
    ControlDescription{.control_class = ControlClass::TLabel, .name = "Label6", .left = 8,
                       .top = 124, .width = 336, .height = 30, .color = gui::clMaroon,
                       .font = kArialYellow, .text = texts::kMegapixelsCaption,
                       .accessible_name = texts::kMegapixelsName},
    Edit("Edit1", 360, 8, 56, 25, std::nullopt, kArial, calc::kDefaultResolution, 0,
         texts::kResolutionName, texts::kResolutionUnits),
    Edit("Edit2", 288, 56, 56, 25, std::nullopt, kArial, texts::kDefaultWidth, 1,
         texts::kWidthName, texts::kPixelUnits),
    Edit("Edit3", 288, 88, 56, 25, std::nullopt, kArial, texts::kDefaultHeight, 2,
         texts::kHeightName, texts::kPixelUnits),
    ControlDescription{.control_class = ControlClass::TButton, .name = "Button1", .left = 352,
                       .top = 124, .width = 96, .height = 30, .font = kArial,
                       .text = texts::kCalculate, .tab_order = 3, .on_click = "Button1Click"},
    Edit("Edit4", 8, 160, 440, 25, std::nullopt, kArialBold, texts::kWholeSizeHeading, 4,
         texts::kWholeSizeName, texts::kSizeUnits),
    Edit("Edit5", 8, 188, 440, 29, gui::clGray, std::nullopt, "", 5, texts::kPreciseSizeName,
         texts::kSizeUnits),
    Edit("Edit6", 8, 216, 440, 29, gui::clSkyBlue, std::nullopt,
         texts::kDoubledResolutionHeading, 6, texts::kDoubledResolutionName, texts::kSizeUnits),
};
// clang-format on

const gui::FormDescription kForm1{
    .name = "Form1",
    .caption = texts::kTitle,
    .left = 293,
    .top = 196,
    .client_width = 455,
    .client_height = 250,
    .position = gui::Position::poScreenCenter,
    .border_style = gui::BorderStyle::bsSingle,
    .border_icons = {.biSystemMenu = true, .biMinimize = true, .biMaximize = false},
    .active_control = "Edit1",
    .icon = embedded::kMainIcon,
    .on_create = "FormCreate",
    .controls = kControls,
    .status_name = texts::kResultsName,
};

// The method is a template argument, so each instance is a plain function whose address fits the
// table below. The cast is not checked at run time: the form must be a TForm1, as it is while only
// TForm1's constructor passes that table.
template <void (TForm1::*Handler)(gui::TObject*)>
void Invoke(gui::TForm& form, gui::TObject* sender) {
  (static_cast<TForm1&>(form).*Handler)(sender);
}

// The names repeat `on_click` and `on_create` in the descriptions above: renaming a handler
// changes both places, and a new one needs a row here and a larger array size.
constexpr std::array<gui::PublishedMethod, 2> kPublishedMethods = {{
    {"Button1Click", &Invoke<&TForm1::Button1Click>},
    {"FormCreate", &Invoke<&TForm1::FormCreate>},
}};

std::vector<picture::Location> PlacesOf(const std::vector<std::string>& uris) {
  std::vector<picture::Location> places;
  places.reserve(uris.size());
  for (const std::string& uri : uris) places.push_back(picture::LocationOfUri(uri));
  return places;
}

}  // namespace

// The base comes first, as the lookups search the form it sets up. The drop target is initialised
// last, so a drop finds the control pointers already set.
TForm1::TForm1()
    : TForm(kForm1, kPublishedMethods),
      Button1(&Find<gui::TButton>("Button1")),
      Edit1(&Find<gui::TEdit>("Edit1")),
      Edit2(&Find<gui::TEdit>("Edit2")),
      Edit3(&Find<gui::TEdit>("Edit3")),
      Edit4(&Find<gui::TEdit>("Edit4")),
      Edit5(&Find<gui::TEdit>("Edit5")),
      Edit6(&Find<gui::TEdit>("Edit6")),
      Label1(&Find<gui::TLabel>("Label1")),
      Label2(&Find<gui::TLabel>("Label2")),
      Label3(&Find<gui::TLabel>("Label3")),
      Label6(&Find<gui::TLabel>("Label6")),
      file_drops_(Window(),
                  [this](std::vector<std::string> uris) { OpenPictures(PlacesOf(uris)); }) {}

// A screen reader speaks the new results once, wherever the focus is (a picture's size is
// calculated through here too).
void TForm1::Button1Click(gui::TObject*) {
  const calc::PrintSizeResults results =
      calc::CalculatePrintSize({Edit1->Text(), Edit2->Text(), Edit3->Text()});
  // Shown before the error is rethrown, so that the steps worked out before the failure still
  // reach the window.
  ShowResults(results);
  // Leaves before the announcement, which would otherwise speak lines that this calculation did
  // not renew.
  if (results.error) std::rethrow_exception(results.error);
  Announce(texts::SpokenResults({Edit4->Text(), Edit5->Text(), Edit6->Text(), Label6->Caption()}));
}

// Only the megapixel readout is worked out here, from the width and height already in the fields;
// Edit4 to Edit6 keep the texts of their descriptions until a calculation.
void TForm1::FormCreate(gui::TObject*) {
  Label6->SetCaption(texts::MegapixelsLine(calc::MegapixelsText(Edit2->Text(), Edit3->Text())));
}

void TForm1::OpenPictures(std::vector<picture::Location> places) {
  // With nothing to read, an earlier reading goes on instead of being abandoned.
  if (places.empty()) return;
  // Both functions can outlive this call, so each holds its own copy of `places`; the second needs
  // it because a result names its place only by index.
  picture_reading_.Start<picture::FirstPicture>(
      [places](GCancellable* cancellable) {
        return picture::ReadFirstPicture(places, cancellable);
      },
      // While a dialog of the program is open, the picture waits for it to close.
      [this, places](picture::FirstPicture found) {
        gui::Application->WhenNoDialogIsOpen(
            [this, found = std::move(found), places] { ShowPicture(found, places); });
      });
}

void TForm1::ShowPicture(const picture::FirstPicture& found,
                         const std::vector<picture::Location>& places) {
  // Anything but a size is taken to be a Failure by the std::get below, which would throw if a
  // third kind of result were added.
  if (const auto* size = std::get_if<picture::Size>(&found.result)) {
    Edit2->SetText(std::to_string(size->width));
    Edit3->SetText(std::to_string(size->height));
    // Both fields are set before the click, which reads them back: a picture of 4000 by 3000
    // pixels is calculated from "4000" and "3000" with the resolution then in Edit1.
    Button1->Click();
    return;
  }
  // A file's name comes from outside: it may not reorder the message around it.
  gui::Application->ShowMessage(
      texts::PictureNotReadMessage(gui::IsolatedForDisplay(places[found.index].shown_name),
                                   texts::FailureReason(std::get<picture::Failure>(found.result))));
}

void TForm1::ShowResults(const calc::PrintSizeResults& results) {
  // Each result is optional; a missing one leaves its control's text as it was.
  if (results.whole)
    Edit4->SetText(texts::WholeSizeLine(results.whole->width, results.whole->height));
  if (results.precise) {
    Edit5->SetText(texts::PreciseSizeLine(results.precise->width, results.precise->height));
  }
  if (results.doubled) {
    Edit6->SetText(texts::DoubledResolutionLine(results.doubled->dpi, results.doubled->size.width,
                                                results.doubled->size.height));
  }
  if (results.megapixels) Label6->SetCaption(texts::MegapixelsLine(*results.megapixels));
}

// The program's main window: three input fields, the Calculate button, three output lines and
// the megapixel readout; a picture dropped on it fills in the picture's size.
#pragma once

#include <vector>

#include "calc/print_size.h"
#include "gui/background_work.h"
#include "gui/file_drop.h"
#include "gui/form.h"
#include "picture/picture_size.h"

class TForm1 : public gui::TForm {
 public:
  TForm1();

  gui::TButton* Button1;
  gui::TEdit* Edit1;
  gui::TEdit* Edit2;
  gui::TEdit* Edit3;
  gui::TEdit* Edit4;
  gui::TEdit* Edit5;
  gui::TEdit* Edit6;
  gui::TLabel* Label1;
  gui::TLabel* Label2;
  gui::TLabel* Label3;
  gui::TLabel* Label6;

  void Button1Click(gui::TObject* sender);
  void FormCreate(gui::TObject* sender);

  // Reads the first picture among the places on a worker thread, then puts its width and height
  // into Edit2 and Edit3 and calculates as a click on Button1 does; when none is a picture, a
  // message names the first place and why. A later call abandons an earlier one still reading.
  // What is found while a dialog of the program is open waits until the dialog has closed; of
  // several, the latest counts.
  void OpenPictures(std::vector<picture::Location> places);

 private:
  // Shows what was worked out, up to the step that failed, if one did.
  void ShowResults(const calc::PrintSizeResults& results);
  void ShowPicture(const picture::FirstPicture& found,
                   const std::vector<picture::Location>& places);

  gui::BackgroundWork picture_reading_;
  // Declared after the reading: it goes first, so that no drop can start a reading then.
  gui::FileDropTarget file_drops_;
};

// The main window, set as soon as its creation begins.
extern TForm1* Form1;

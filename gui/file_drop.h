// Files dropped anywhere on a window, from a file manager or another program that offers them
// as a list of URIs (text/uri-list).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/owned_widget.h"

namespace gui {

// The window and every control in it that takes dropped text (a field) take a dropped list of
// URIs as well, and hand it over whole; a field never gets the URIs as its text. Text dropped
// on a field goes in as before.
class FileDropTarget {
 public:
  using OnDrop = std::function<void(std::vector<std::string> uris)>;

  FileDropTarget(GtkWidget* window, OnDrop on_drop);
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // What a drop of this text/uri-list data does, as the signal handlers of the window and its
  // fields do it.
  void Receive(const std::string& uri_list) const;

 private:
  void Take(GtkWidget* widget);
  void TakeFieldsIn(GtkWidget* widget);

  OnDrop on_drop_;
  std::vector<std::unique_ptr<OwnedWidget>> targets_;
};

}  // namespace gui

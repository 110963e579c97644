// Files dropped anywhere on a window, from a file manager or another program that offers them
// as a list of URIs (text/uri-list).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/owned_widget.h"

namespace gui {

// A list of URIs dragged over the window, any control in it or the bare window between them,
// is taken by the window, which hands it over whole; a field never gets the URIs as its text.
// The files are taken as a copy, or else as a link, and never as a move, which tells the source
// to delete them: a drag that offers neither is refused. Text dropped on a field goes in as
// before.
class FileDropTarget {
 public:
  using OnDrop = std::function<void(std::vector<std::string> uris)>;

  FileDropTarget(GtkWidget* window, OnDrop on_drop);
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // What a drop of this text/uri-list data does, as the window's signal handler does it.
  void Receive(const std::string& uri_list) const;

 private:
  friend struct FileDropSignals;

  void Take(GtkWidget* widget);
  void TakeFieldsIn(GtkWidget* widget);

  GtkWidget* window_;
  OnDrop on_drop_;
  std::vector<std::unique_ptr<OwnedWidget>> targets_;
};

}  // namespace gui

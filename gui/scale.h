// The factor by which a window's design, made in pixels at 96 dpi, is drawn on this desktop.
#pragma once

#include <cmath>

#include "gui/gtk.h"

namespace gui {

struct Scale {
  double factor = 1.0;

  // A left or top edge of the design, in the window.
  int Edge(int design) const { return static_cast<int>(std::lround(design * factor)); }
  // A width or height that starts at a design edge: the distance between the two scaled edges,
  // so that controls that meet in the design still meet, and none overlaps its neighbour.
  int Length(int start, int length) const { return Edge(start + length) - Edge(start); }
  // A font size in pixels (the design's are whole pixels; scaled, they may not be).
  double Pixels(int design) const { return design * factor; }
};

// The factor for a font resolution: dpi / 96 to the nearest quarter, halves rounded down, and
// never below 1 (servers that are told nothing often report 100 dpi or so).
Scale ScaleForResolution(double dpi);

// The scale of the resolution that the desktop's text is drawn at on the screen.
Scale DesktopScale(GdkScreen* screen);

}  // namespace gui

#include "gui/scale.h"

namespace gui {

Scale ScaleForResolution(double dpi) {
  constexpr double kDesignDpi = 96.0;
  const double quarters = std::ceil(dpi / kDesignDpi * 4.0 - 0.5);
  return {.factor = quarters > 4.0 ? quarters / 4.0 : 1.0};
}

// GTK+ 2 lays text out with Pango at the resolution of GtkSettings' "gtk-xft-dpi" (in 1024ths
// of a dpi, -1 when unset), which it hands on to the screen (gdk_screen_set_resolution) and so
// to every Pango context of the screen. On X11 that setting is, in this order: Xft/DPI of the
// XSETTINGS manager (a desktop's settings daemon, xsettingsd); the Xft.dpi X resource (xrdb, read
// from the root window's RESOURCE_MANAGER when the display opens); the screen's own resolution,
// its height in pixels over its height in millimetres. Fonts given in points, as the desktop
// font is, grow with it; fonts given in pixels do not. The setting is read once: a change while
// the program runs applies at its next start.
Scale DesktopScale(GdkScreen* screen) {
  gint dpi_1024 = -1;
  g_object_get(gtk_settings_get_for_screen(screen), "gtk-xft-dpi", &dpi_1024, nullptr);
  double dpi = dpi_1024 > 0 ? dpi_1024 / 1024.0 : gdk_screen_get_resolution(screen);
  if (dpi <= 0) dpi = 96.0;  // Pango's own default
  return ScaleForResolution(dpi);
}

}  // namespace gui

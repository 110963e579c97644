// GTK+ 2 for our code. Its headers use GLib features that newer GLib marks deprecated; those
// warnings are about the toolkit, not about us.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#pragma GCC diagnostic pop

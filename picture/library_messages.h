// What the libraries that read pictures (gdk-pixbuf and its loaders) say through GLib's log while
// a picture is read: it belongs to that reading, not to standard error. Readings run on several
// threads at once, so each thread keeps its own.
#pragma once

#include <glib.h>

#include <string>

namespace picture {

// For as long as it lives, what the libraries log on the calling thread (warnings, criticals,
// messages; never what ends the program) is kept here instead of being written.
class KeptLibraryMessages {
 public:
  KeptLibraryMessages();
  ~KeptLibraryMessages();
  KeptLibraryMessages(const KeptLibraryMessages&) = delete;
  KeptLibraryMessages& operator=(const KeptLibraryMessages&) = delete;

  // The first message kept, as one short line ("GdkPixbuf: ..."); empty when there was none.
  const std::string& First() const { return first_; }

  // Keeps the message when the calling thread is keeping them; whether it did.
  static bool Keep(GLogLevelFlags level, const GLogField* fields, gsize count);

 private:
  KeptLibraryMessages* outer_;
  std::string first_;
};

// A GLib log writer for a program that has none of its own: what a reading keeps is kept, the
// rest is written as GLib writes it.
GLogWriterOutput WriteUnlessKept(GLogLevelFlags level, const GLogField* fields, gsize count,
                                 gpointer data);

}  // namespace picture

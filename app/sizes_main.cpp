// quillfen-sizes: the terminal mode's own program, which `quillfen --sizes` runs. GLib, the
// calculator and the picture readers; nothing of GTK is linked.
#include <string>

#include "app/sizes/run.h"
#include "app/sizes/texts.h"
#include "picture/library_readers.h"

int main(int argc, char** argv) {
  picture::FindModulesBesideProgram();
  const std::string version = sizes::texts::VersionLine("quillfen", QUILLFEN_VERSION);
  return sizes::Main(argc, argv, "quillfen", version);
}

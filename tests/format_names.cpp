// Prints the names of the formats that the picture library reads, one a line, in its table's
// order, for the check of the manual page and the documentation against it.
#include <cstdio>

#include "picture/formats.h"

int main() {
  for (const std::string_view name : picture::FormatNames()) {
    std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  }
}

// The text of the error dialog.
#pragma once

#include <string>
#include <string_view>

#include "gui/diagnostics.h"

namespace gui {

// The message, ending in a period, an empty line, and the text of the choices; GTK shows each
// carriage return as a line break. Text that the user typed is set apart where it holds
// bidirectional controls or right-to-left letters, so that it cannot change how the rest reads.
std::string DialogText(const ErrorReport& report, std::string_view choices);

// text as it is when nothing in it can reorder its surroundings; else each of its lines as a
// first-strong isolate (U+2068 ... U+2069) after a left-to-right mark, with as many isolates
// opened and closed around it as its own unmatched isolate marks need.
// Bytes that are not UTF-8 become replacement characters.
std::string IsolatedForDisplay(std::string_view text);

// text with each byte that is not UTF-8 shown as a replacement character, as labels need.
std::string ValidUtf8(std::string_view text);

}  // namespace gui

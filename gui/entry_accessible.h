// What assistive technology reads of a one-line field: GAIL's own accessible for it, with the
// text's attribute runs counted in characters and its focus in its state as soon as it is
// reported. GAIL ends an entry's last run at the byte whose index is the text's length in
// characters, so in any text beyond ASCII the run stops short of the end, and a screen reader
// that reads a field run by run (Orca does, for the language of each run) reads it cut.
#pragma once

namespace gui {

// From here on, the accessible of every GtkEntry is ours. Only with an accessibility toolkit
// loaded, and before the first entry's accessible is made; once is enough, more do nothing.
void UseEntryAccessibleInCharacters();

}  // namespace gui

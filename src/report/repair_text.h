// The words of a repair, made from what it recorded: one line for each
// repair made or left undone, "repair: KIND: PLACE: OLD -> NEW", with what
// sounds different where the user asked for a repair that changes what
// libopenmpt plays, or "repair: KIND: PLACE: not made: REASON".
#ifndef VANDREL_REPORT_REPAIR_TEXT_H_
#define VANDREL_REPORT_REPAIR_TEXT_H_

#include <span>
#include <string>
#include <string_view>

#include "repair/repair_note.h"
#include "report/console.h"

namespace vandrel {

// "sample 4", "pattern 3", "pattern 0, row 4, channel 2", "restart byte",
// "tag", "order table", "end of file".
std::string repair_place_text(const RepairPlace& place);

// What follows "KIND: PLACE: " in the note's line.
std::string repair_note_says(const RepairNote& note);

// The note's whole line, "repair: KIND: PLACE: ...".
std::string repair_note_text(const RepairNote& note);

// Each note's line as an error-stream line ("vandrel: repair: ..."), or,
// with no note at all, "nothing to repair"; after `module` and ": " when
// it is given (a batch names each module).
void print_repair_notes(std::span<const RepairNote> notes, Console& console,
                        std::string_view module = {});

}  // namespace vandrel

#endif  // VANDREL_REPORT_REPAIR_TEXT_H_

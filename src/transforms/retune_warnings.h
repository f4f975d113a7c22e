// The warnings of each retuning method about how players will play what it
// wrote: periods between table notes, modules without finetune, and the
// players' own note limits. One line per sample and matter, without the
// "warning:" prefix, which the console adds.
#ifndef VANDREL_TRANSFORMS_RETUNE_WARNINGS_H_
#define VANDREL_TRANSFORMS_RETUNE_WARNINGS_H_

#include <string>
#include <vector>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_notes.h"

namespace vandrel {

// Each sample whose retuned notes got periods between table notes, with how
// far off such players play them and the notes method as the remedy.
std::vector<std::string> periods_method_warnings(const TableFit& fit);

// REQUIRES: `image` holds the header of the module that the notes method
//           filled `report` for
// Each sample of a module without finetune that whole semitones leave off
// the intended pitch, with the error in cents; and each sample with notes that a player's limits
// catch: libopenmpt keeps an M.K. module whose notes all lie in C-1..B-3 within periods 113..856,
// which makes B-3 with a positive finetune flat; libxmp keeps a module whose periods all lie in
// 108..907 within C-1..B-3, which makes B-0 C-1; and the two load some periods between table notes
// as different notes.
std::vector<std::string> notes_method_warnings(const ModuleImage& image, const ModuleLayout& layout,
                                               const RateConversion& rate,
                                               const NotesRetuneReport& report);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_WARNINGS_H_

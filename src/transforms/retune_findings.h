// What each retuning method finds about how players will play what it
// wrote: periods between table notes, modules without finetune, and the
// players' own note limits. One finding per sample and matter.
#ifndef VANDREL_TRANSFORMS_RETUNE_FINDINGS_H_
#define VANDREL_TRANSFORMS_RETUNE_FINDINGS_H_

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_notes.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// Each sample whose retuned notes got periods between table notes, with how
// far off such players play them.
Findings periods_method_findings(const TableFit& fit);

// REQUIRES: `image` holds the header of the module that the notes method
//           filled `report` for
// Each sample of a module without finetune that whole semitones leave off
// the intended pitch, with the error in cents; and each sample with notes
// that a player's limits catch: libopenmpt keeps an M.K. module whose notes
// all lie in C-1..B-3 within periods 113..856, which makes B-3 with a
// positive finetune flat; libxmp keeps a module whose periods all lie in
// 108..907 within C-1..B-3, which makes B-0 C-1; and the two load some
// periods between table notes as different notes.
Findings notes_method_findings(const ModuleImage& image, const ModuleLayout& layout,
                               const RateConversion& rate, const NotesRetuneReport& report);

// The periods that clamped notes get: min_per and max_per, or with the
// notes method the nearest table notes within them.
struct ClampedPeriods {
  std::int32_t raised_to = 0;
  std::int32_t lowered_to = 0;
};

// REQUIRES: rate.active
ClampedPeriods clamped_periods(const RateConversion& rate);

// Each sample whose notes were clamped: how many at each limit, the
// periods they got, and the first of them.
Findings clamp_findings(const RetuneReport& report, const RateConversion& rate);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_FINDINGS_H_

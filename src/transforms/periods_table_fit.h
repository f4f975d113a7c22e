// How the periods method's results fit the period table: players that load
// each period as its nearest table note (module/period_table.h) play a
// period between two table notes as one of them, off the intended pitch.
#ifndef VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_
#define VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

#include <array>
#include <cstdint>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

// For one sample: its retuned notes that no limit clamped.
struct SampleTableFit {
  std::uint32_t notes = 0;      // retuned and not clamped
  std::uint32_t off_table = 0;  // of those, given a period that is no table note
  // The error of the note furthest off, in cents, positive when sharp: the
  // pitch of its retuned period loaded as a table note, against the pitch
  // of its source period loaded as a table note times rate / base_freq.
  // 0 when `notes` is 0.
  double worst_cents = 0;
};

// Indexed by sample number; entry 0 and samples at base_freq stay zero.
using TableFit = std::array<SampleTableFit, kMaxSampleNumber + 1>;

// REQUIRES: image_holds_grid(image, layout), rate.active; the image as it is
//           before retuning
// Replays the periods method's rule on every note it would retune, with the
// same last-sample rule, without changing the image.
TableFit periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                           const RateConversion& rate);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

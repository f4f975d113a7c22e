// How the periods method's results fit the period table: players that load
// each period as its nearest table note (module/period_table.h) play a
// period between two table notes as one of them, off the intended pitch.
#ifndef VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_
#define VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// A retuned note that no limit clamped, as the retuning walks hand it to
// the tally: its sample number (1..31) above its source period (1..4095).
inline constexpr int kNotePeriodBits = 12;
inline constexpr std::uint32_t note_key(int sample, std::int32_t period) {
  return static_cast<std::uint32_t>(sample) << kNotePeriodBits | static_cast<std::uint32_t>(period);
}

// The fit gathered by the retuning walks (transforms/kernels/
// transform_kernels.h) while they retune: they hand on each note they
// retune without a clamp, and the tally counts them by sample and source
// period. The rule and the table run once per period that occurs, when the
// fit is asked for.
class TableFitTally {
 public:
  // REQUIRES: rate.active
  explicit TableFitTally(const RateConversion& rate);

  // REQUIRES: each key a note_key of a sample whose rate is not base_freq
  void add(std::span<const std::uint32_t> notes);

  // The fit of every note taken in so far.
  TableFit fit() const;

 private:
  // Moves the counts into spilled_, before any could pass its type's range.
  void spill();

  RateConversion rate_;
  // The row of counts of each sample number 0..31 whose rate is not
  // base_freq.
  std::array<std::uint8_t, kMaxSampleNumber + 1> row_of_{};
  // Rows of 4096 counts, by period: how many notes of a sample have each
  // period, since the last spill. Half the memory of full counts, which
  // spilled_ keeps, from the first spill on, for grids of more notes than
  // these counts can hold.
  std::vector<std::uint16_t> notes_by_period_;
  std::vector<std::uint32_t> spilled_;
  std::size_t since_spill_ = 0;  // notes counted since the last spill
};

// REQUIRES: image_holds_grid(image, layout), rate.active; the image as it is
//           before retuning
// The fit of the whole grid, from a walk over a copy of it; false when no
// memory is left for the copy.
bool periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                       const RateConversion& rate, TableFit* fit);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

// How the periods method's results fit the period table: players that load
// each period as its nearest table note (module/period_table.h) play a
// period between two table notes as one of them, off the intended pitch.
#ifndef VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_
#define VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

#include <array>
#include <cstdint>
#include <vector>

#include "module/grid_block.h"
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

// The fit gathered block by block, each block as it is before retuning:
// the periods method's rule replayed on every note it would retune, with the
// same last-sample rule, without changing the block. The walk only counts
// each retuned sample's notes by period; the rule runs once per period
// that occurs, when the fit is asked for.
class TableFitTally {
 public:
  // REQUIRES: rate.active
  explicit TableFitTally(const RateConversion& rate);

  // Takes in the next rows in storage order: those `layout` describes in
  // `image` (its pattern data offset and pattern count), whose channels
  // remember `remembered` from the rows before.
  void add(const ModuleImage& image, const ModuleLayout& layout, const ChannelSamples& remembered);

  // The fit of every block taken in so far.
  TableFit fit() const;

 private:
  // add's two orders of the cells.
  void add_by_channel_groups(const ModuleImage& image, const ModuleLayout& layout,
                             const ChannelSamples& remembered);
  void add_by_rows(const ModuleImage& image, const ModuleLayout& layout,
                   const ChannelSamples& remembered);

  RateConversion rate_;
  // The row of counts that the notes of each sample number 0..255 go to:
  // a retuned sample's own, every other number's the row 0, never read.
  std::array<std::uint8_t, 256> row_of_{};
  // Rows of 4096 counts, by period: how many notes of a sample have each
  // period (period 0, no note, is never read either).
  std::vector<std::uint32_t> notes_by_period_;
};

// REQUIRES: image_holds_grid(image, layout), rate.active; the image as it is
//           before retuning
// The fit of the whole grid.
TableFit periods_table_fit(const ModuleImage& image, const ModuleLayout& layout,
                           const RateConversion& rate);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_PERIODS_TABLE_FIT_H_

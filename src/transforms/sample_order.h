// Which sample each note that names none is retuned by: the last one named
// before it in storage order, or, with sample_order=song, the one the song
// plays it with. What the two orders disagree on, for the warning and the
// check.
#ifndef VANDREL_TRANSFORMS_SAMPLE_ORDER_H_
#define VANDREL_TRANSFORMS_SAMPLE_ORDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "findings/finding.h"
#include "module/grid_block.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"

namespace vandrel {

class SampleChoice {
 public:
  // REQUIRES: rate.active; `grid` holds the rows `layout` describes;
  //           `positions` as song_positions gave them for the module
  // Walks the song over the source grid and then the grid in storage
  // order. Two samples are told apart only when their rates differ: a
  // number above 31, or none, has base_freq.
  SampleChoice(const ModuleImage& grid, const ModuleLayout& layout, std::span<const int> positions,
               const RateConversion& rate);

  // The sample that the note of grid row `row` and channel `channel`, which
  // names no sample and plays `stored` in storage order, is retuned by.
  int retuned_by(std::size_t row, int channel, int stored) const;

  // The notes that name no sample where the orders disagree: counts and
  // first places, as the warning and the check give them.
  const SampleOrderNotes& notes() const { return notes_; }

  // The finding about notes(), when there is something to say: notes the
  // song plays with another sample than storage order gives or with two
  // samples, and, with sample_order=song, notes it never plays.
  Findings findings() const;

  // REQUIRES: sample_order=song; the block is of the grid walked, before
  //           its conversion
  // Makes each cell of the block that holds a note and names no sample
  // name the sample it is retuned by (255, which has no rate, for none),
  // so that a walk in storage order retunes it by that; take_back undoes
  // it.
  void lend(const GridBlock& block) const;
  void take_back(const GridBlock& block) const;

 private:
  bool differs(int a, int b) const {
    return tunings_[static_cast<std::size_t>(a)] != tunings_[static_cast<std::size_t>(b)];
  }
  std::size_t cell_index(std::size_t row, int channel) const {
    return row * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
  }

  int channels_ = 0;
  std::array<std::int32_t, 256> tunings_{};  // by sample number, its rate
  // By cell: for a note that names no sample, the sample the song plays it
  // with (0..255), kNeverPlayed, or kPlayedWithSeveral when with two samples
  // of different rates; kNotLent for a cell that names its sample or holds
  // no note, which lend() leaves as it is.
  static constexpr std::uint16_t kNeverPlayed = 256;
  static constexpr std::uint16_t kPlayedWithSeveral = 257;
  static constexpr std::uint16_t kNotLent = 258;
  std::vector<std::uint16_t> played_;
  SampleOrderNotes notes_;
};

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_SAMPLE_ORDER_H_

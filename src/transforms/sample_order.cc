// The song's samples for the notes that name none, walked once over the
// source grid, and their comparison with storage order.
#include "transforms/sample_order.h"

#include "module/play_order.h"
#include "module/note_walk.h"

namespace vandrel {
namespace {

constexpr int kNoRateSample = 255;

bool names_no_sample(std::span<const std::uint8_t, 4> bytes) {
  return cell_period(bytes) != 0 && cell_sample(bytes) == 0;
}

template <typename Place>
void count_place(std::uint32_t* count, std::array<Place, SampleOrderNotes::kPlacesNamed>* places,
                 Place place) {
  if (*count < places->size()) (*places)[*count] = place;
  ++*count;
}

}  // namespace

SampleChoice::SampleChoice(const ModuleImage& grid, const ModuleLayout& layout,
                           std::span<const int> positions, const RateConversion& rate)
    : channels_(layout.channels),
      played_(row_count(layout) * static_cast<std::size_t>(layout.channels), kNotLent) {
  notes_.by_song = rate.sample_order == SampleOrder::Song;
  // Each number's rate: a number above 31, or none, has base_freq.
  for (int sample = 0; sample < static_cast<int>(tunings_.size()); ++sample) {
    tunings_[static_cast<std::size_t>(sample)] =
        sample >= 1 && sample <= kMaxSampleNumber ? rate.rate_of(sample) : rate.base_freq;
  }
  // Every cell starts as kNotLent, which the song's walk finds on the notes
  // it has not played yet and the storage walk turns into kNeverPlayed on
  // those the song never plays: cells that are no such note are not written.
  walk_song(
      grid, layout, positions,
      [this](std::size_t row, int channel, std::span<const std::uint8_t, 4> bytes, int sample) {
        // A note played before its channel named a sample plays nothing.
        if (!names_no_sample(bytes) || sample == 0) return;
        std::uint16_t& played = played_[cell_index(row, channel)];
        if (played == kNotLent) {
          played = static_cast<std::uint16_t>(sample);
        } else if (played != kPlayedWithSeveral && differs(played, sample)) {
          played = kPlayedWithSeveral;
        }
      });
  walk_cells_with_samples(
      grid, layout,
      [this](std::size_t row, int channel, std::span<const std::uint8_t, 4> bytes, int stored) {
        if (!names_no_sample(bytes)) return;
        std::uint16_t& played = played_[cell_index(row, channel)];
        const CellPlace place = cell_place(row, channel);
        if (played == kPlayedWithSeveral) {
          count_place(&notes_.several, &notes_.several_places, place);
        } else if (played == kNotLent) {
          played = kNeverPlayed;
          if (differs(stored, 0)) {
            count_place(&notes_.unplayed, &notes_.unplayed_places, place);
          }
        } else if (differs(played, stored)) {
          count_place(&notes_.differing, &notes_.places, SongSamplePlace{place, played, stored});
        }
      });
}

int SampleChoice::retuned_by(std::size_t row, int channel, int stored) const {
  if (!notes_.by_song) return stored;
  const std::uint16_t played = played_[cell_index(row, channel)];
  if (played >= kNeverPlayed || !differs(played, stored)) return stored;
  return played;
}

Findings SampleChoice::findings() const {
  if (notes_.differing == 0 && notes_.several == 0 && (!notes_.by_song || notes_.unplayed == 0)) {
    return {};
  }
  return {finding_about(Subject::kModule, notes_)};
}

void SampleChoice::lend(const GridBlock& block) const {
  walk_block_with_samples(
      block, [&](std::size_t row, int channel, std::span<const std::uint8_t, 4>, int stored) {
        if (played_[cell_index(row, channel)] == kNotLent) return;
        const int sample = retuned_by(row, channel, stored);
        cell_at(*block.image, block.layout, row - block.first_row, channel)
            .set_sample(sample == 0 ? kNoRateSample : sample);
      });
}

void SampleChoice::take_back(const GridBlock& block) const {
  for (std::size_t row = 0; row < row_count(block.layout); ++row) {
    for (int channel = 0; channel < block.layout.channels; ++channel) {
      if (played_[cell_index(block.first_row + row, channel)] == kNotLent) continue;
      cell_at(*block.image, block.layout, row, channel).set_sample(0);
    }
  }
}

}  // namespace vandrel

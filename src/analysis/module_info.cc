// The analysis behind --info: one walk over the grid with the retuning's
// sample memory, the header's title and records, the file's length against
// them, then the warnings and the health checks.
#include "analysis/module_info.h"

#include <algorithm>

#include "module/hidden_patterns.h"
#include "module/module_header.h"
#include "module/note_walk.h"
#include "module/order_table.h"
#include "module/padded_text.h"
#include "module/period_table.h"
#include "words/counted_words.h"
#include "words/layout_notes.h"

namespace vandrel {
namespace {

// `plays`: how many played orders name the note's pattern.
void count_note(SampleUse& use, int period, int channel, int plays) {
  // The first note sets both bounds, as a minimum taken against the initial 0 would stay 0. This
  // relies on notes being raised only afterwards: periods 428 and then 214 give 428 and 428, then
  // 214 and 428.
  use.lowest_period = use.notes == 0 ? period : std::min(use.lowest_period, period);
  use.highest_period = use.notes == 0 ? period : std::max(use.highest_period, period);
  ++use.notes;
  use.notes_played += static_cast<std::uint32_t>(plays);
  // A sample heard in channels 0 and 2 ends with the mask 5.
  use.channel_mask |= 1u << channel;
  // Both limits belong to the range, so 113 and 856 themselves are not counted.
  if (period < kClassicLowestPeriod || period > kClassicHighestPeriod) {
    ++use.notes_outside_classic;
  }
  if (!on_table(period)) ++use.off_table_notes;
}

// Fills in the song and returns, by stored pattern, how many of the played
// orders name it. An order naming a pattern that is not stored plays none.
std::vector<int> find_song(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo& info) {
  info.song_length = image.byte(header_field_at(layout, song_length_at(layout.instruments)));
  // The length is a stored byte and may exceed the table; without this limit the loop would take
  // the bytes after the table for orders.
  const std::size_t played = std::min<std::size_t>(info.song_length, kOrderTableLength);
  std::vector<int> plays(static_cast<std::size_t>(layout.patterns), 0);
  for (std::size_t i = 0; i < played; ++i) {
    const int pattern = pattern_named_by(layout, image.byte(layout.order_table_offset + i));
    info.orders.push_back(pattern);
    // An order may name a pattern that is not stored (junk entries).
    if (pattern < layout.patterns) ++plays[static_cast<std::size_t>(pattern)];
  }
  // A pattern that is named only by entries beyond the song length has no plays and is listed
  // here.
  for (int pattern = 0; pattern < layout.patterns; ++pattern) {
    if (plays[static_cast<std::size_t>(pattern)] == 0) info.unplayed_patterns.push_back(pattern);
  }
  return plays;
}

void count_notes(const ModuleImage& image, const ModuleLayout& layout,
                 const std::vector<int>& plays, ModuleInfo& info) {
  walk_cells_with_samples(
      image, layout,
      [&](std::size_t row, int channel, std::span<const std::uint8_t, 4> cell, int sample) {
        // The number in the cell and the sample that plays are counted apart. A cell with number 3
        // and no period raises only naming_cells of 3; a later note in that channel without a
        // number is then counted among the notes of 3.
        if (const int named = cell_sample(cell); named != 0) {
          ++info.samples[static_cast<std::size_t>(named)].naming_cells;
        }
        if (const int period = cell_period(cell); period != 0) {
          // Rows are numbered through the whole grid, so the division gives the stored pattern:
          // with 64 rows to a pattern, row 130 lies in pattern 2.
          count_note(info.samples[static_cast<std::size_t>(sample)], period, channel,
                     plays[row / static_cast<std::size_t>(kRowsPerPattern)]);
        }
      });
}

// The records must have been read before, as their lengths are summed here.
void measure_file(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo& info) {
  info.header_bytes = layout.pattern_data_offset - layout.module_offset;
  info.pattern_bytes = grid_end(layout) - layout.pattern_data_offset;
  for (const InstrumentRecord& record : info.instruments) info.sample_bytes += record.length;
  const std::size_t announced = announced_module_size(image, layout);
  // At most one of the two differences is set, and each comparison keeps its unsigned subtraction
  // from wrapping. With 5000 bytes announced, a file of 5200 has 200 trailing and one of 4800 has
  // 200 missing.
  if (image.size() > announced) info.trailing_bytes = image.size() - announced;
  if (image.size() < announced) info.missing_bytes = announced - image.size();
}

void add_warnings(const ModuleLayout& layout, ModuleInfo& info) {
  const auto text = [](auto value) { return std::to_string(value); };
  // Hidden patterns are numbered on from the counted ones: 10 patterns and 3 hidden ones give the
  // range 10 to 12.
  if (layout.hidden_patterns != 0)
    info.warnings.push_back(
        hidden_patterns_text(layout.patterns, layout.patterns + layout.hidden_patterns - 1));
  if (info.song_length == 0) info.warnings.push_back("the song length is 0: no order is played");
  if (info.song_length > static_cast<int>(kOrderTableLength)) {
    info.warnings.push_back("the song length is " + text(info.song_length) + ", more than the " +
                            text(kOrderTableLength) + " orders the table holds");
  }
  for (int number = 1; number < static_cast<int>(info.samples.size()); ++number) {
    const SampleUse& use = info.samples[static_cast<std::size_t>(number)];
    if (use.notes != 0 && number > layout.instruments) {
      info.warnings.push_back(notes_text(use.notes) + " of sample " + text(number) +
                              ", but the module has only " + text(layout.instruments) +
                              " instruments");
    }
    // The number is checked against the instruments before it indexes the records, which have no
    // entry for higher numbers. For the same reason a sample gets this warning or the one above,
    // not both.
    if (use.notes != 0 && number <= layout.instruments &&
        info.instruments[static_cast<std::size_t>(number - 1)].length == 0) {
      info.warnings.push_back(notes_text(use.notes) + " of sample " + text(number) +
                              ", but its record has no sample data");
    }
    if (use.notes_outside_classic != 0) {
      info.warnings.push_back(outside_classic_text(number, use));
    }
  }
  if (info.missing_bytes != 0) {
    info.warnings.push_back("the sample data ends " + text(info.missing_bytes) +
                            " bytes early: the header announces " + text(info.sample_bytes) +
                            " bytes of it");
  }
}

}  // namespace

// Serves both the warnings and the health problems, so the two word it alike. The lowest and
// highest are those of all the sample's notes: periods 100, 200 and 400 give 1 of 3 notes outside,
// lowest 100, highest 400.
std::string outside_classic_text(int number, const SampleUse& use) {
  const auto text = [](auto value) { return std::to_string(value); };
  return "sample " + text(number) + ": " + text(use.notes_outside_classic) + " of its " +
         notes_text(use.notes) + " outside the periods " + text(kClassicLowestPeriod) + ".." +
         text(kClassicHighestPeriod) + " (lowest " + text(use.lowest_period) + ", highest " +
         text(use.highest_period) + ")";
}

// The order of the steps matters: the note count needs the plays from find_song, and the file's
// measures need the records.
ModuleInfo analyse_module(const ModuleImage& image, const ModuleLayout& layout) {
  ModuleInfo info;
  info.title = text_without_padding(image.range(header_field_at(layout, kTitleOffset), kTitleSize));
  const std::vector<int> plays = find_song(image, layout, info);
  for (int number = 1; number <= layout.instruments; ++number) {
    info.instruments.push_back(read_instrument_record(image, layout, number));
  }
  count_notes(image, layout, plays, info);
  measure_file(image, layout, info);
  add_warnings(layout, info);
  // Comes last because the checks read what the steps before have filled in, from the note counts
  // to the trailing bytes.
  find_health_problems(image, layout, &info);
  return info;
}

}  // namespace vandrel

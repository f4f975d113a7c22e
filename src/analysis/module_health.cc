// The health checks, a small function for each kind or two, reading the
// analysis and, where they must, the image through the layout's addressing.
#include "analysis/module_health.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/module_info.h"
#include "module/module_header.h"
#include "module/pattern_grid.h"
#include "numbers/content_hash.h"
#include "words/counted_words.h"

namespace vandrel {
namespace {

// Most trackers write this restart byte to mean "no restart position".
constexpr int kNoRestart = 127;

// std::to_string has no overload for the small integer types, so a byte is promoted to int and
// comes out as digits, not as a character.
template <typename Number>
std::string text(Number value) {
  return std::to_string(value);
}

// The pattern stays empty, which marks the problem as one about a sample. Problems are appended as
// found, so the order of the checks becomes the order of the list.
void add_sample_problem(HealthKind kind, int sample, std::string message, ModuleInfo* info) {
  info->health.push_back({kind, sample, std::nullopt, std::move(message)});
}

void add_pattern_problem(HealthKind kind, int pattern, std::string message, ModuleInfo* info) {
  info->health.push_back({kind, std::nullopt, pattern, std::move(message)});
}

// Indexed by the sample number itself, since entry 0 is taken by notes played before a channel has
// named a sample.
const SampleUse& use_of(const ModuleInfo& info, int number) {
  return info.samples[static_cast<std::size_t>(number)];
}

// Records are stored from index 0, so record 1 is at index 0. The number must lie between 1 and
// the count of records; 0 would wrap to a huge index.
const InstrumentRecord& record_of(const ModuleInfo& info, int number) {
  return info.instruments[static_cast<std::size_t>(number - 1)];
}

// The highest sample number a cell can name.
int last_sample_number(const ModuleInfo& info) { return static_cast<int>(info.samples.size()) - 1; }

// Runs over the numbers that have a record; notes of higher numbers have no length to test here.
// It needs the note counts of the full walk, so it is not among the damage checks.
void find_notes_on_empty_samples(ModuleInfo* info) {
  for (int number = 1; number <= static_cast<int>(info->instruments.size()); ++number) {
    const SampleUse& use = use_of(*info, number);
    if (use.notes == 0 || record_of(*info, number).length != 0) continue;
    // The two counts can differ either way: two stored notes in a pattern that three orders name
    // give 2 and 6, and in an unplayed pattern 2 and 0.
    add_sample_problem(HealthKind::NotesOnEmptySample, number,
                       "sample " + text(number) + " has no sample data but plays " +
                           notes_text(use.notes) + " (" + text(use.notes_played) +
                           " as the song plays)",
                       info);
  }
}

// With 31 instruments this looks at the numbers from 32 up. It reads naming_cells rather than
// notes, so a cell that names a number without a period counts too.
void find_sample_numbers_above_instruments(const ModuleLayout& layout, ModuleInfo* info) {
  for (int number = layout.instruments + 1; number <= last_sample_number(*info); ++number) {
    const std::uint32_t cells = use_of(*info, number).naming_cells;
    if (cells == 0) continue;
    add_sample_problem(HealthKind::SampleNumberAboveInstruments, number,
                       text(cells) + (cells == 1 ? " cell names" : " cells name") + " sample " +
                           text(number) + ", but the module has only " + text(layout.instruments) +
                           " instruments",
                       info);
  }
}

void find_loops_past_end(ModuleInfo* info) {
  for (int number = 1; number <= static_cast<int>(info->instruments.size()); ++number) {
    const InstrumentRecord& record = record_of(*info, number);
    if (!loop_past_end(record)) continue;
    // A loop from byte 100 of length 60 in a sample of 128 bytes is reported as ending at byte
    // 160.
    add_sample_problem(HealthKind::LoopPastEnd, number,
                       "sample " + text(number) + ": the loop ends at byte " +
                           text(record.loop_start + record.loop_length) + ", past the sample's " +
                           text(record.length) + " bytes",
                       info);
  }
}

// Sample data follows the pattern data, record 1's first.
void find_truncated_samples(const ModuleImage& image, const ModuleLayout& layout,
                            ModuleInfo* info) {
  std::size_t start = grid_end(layout);
  for (int number = 1; number <= static_cast<int>(info->instruments.size()); ++number) {
    const std::size_t length = record_of(*info, number).length;
    // The size is compared before the subtraction, as an unsigned difference would wrap when the
    // sample starts past the end of the file. With the grid ending at 1000, lengths 300 and 200
    // and a file of 1400 bytes, the first sample has all its 300 bytes and the second, from 1300,
    // has 100.
    const std::size_t present = image.size() > start ? std::min(length, image.size() - start) : 0;
    // Moves on by the announced length, not by what is present, and before the skip below, so that
    // intact samples advance the start as well. An empty record has 0 of 0 bytes and is not
    // reported, even past the end of the file.
    start += length;
    if (present == length) continue;
    add_sample_problem(HealthKind::TruncatedSampleData, number,
                       "sample " + text(number) + ": " + text(present) + " of its " + text(length) +
                           " bytes are in the file",
                       info);
  }
}

void find_trailing_data(ModuleInfo* info) {
  if (info->trailing_bytes == 0) return;
  info->health.push_back({HealthKind::TrailingData, std::nullopt, std::nullopt,
                          text(info->trailing_bytes) + " bytes follow the sample data"});
}

// The list was filled in rising pattern order, which the problems keep.
void find_unplayed_patterns(ModuleInfo* info) {
  for (const int pattern : info->unplayed_patterns) {
    add_pattern_problem(HealthKind::UnplayedPatterns, pattern,
                        "pattern " + text(pattern) + " is stored, but no played order names it",
                        info);
  }
}

// One problem of `kind` for each sample number from 1 up with notes that
// `count` counts; `message(number, use)` says what is wrong.
template <typename Message>
void find_notes_counted_by(std::uint32_t SampleUse::*count, HealthKind kind, Message message,
                           ModuleInfo* info) {
  // Entry 0 is left out because its notes belong to no sample. Numbers above the module's records
  // are included, since a period can be wrong whether or not a record exists.
  for (int number = 1; number <= last_sample_number(*info); ++number) {
    const SampleUse& use = use_of(*info, number);
    if (use.*count != 0) add_sample_problem(kind, number, message(number, use), info);
  }
}

std::string off_table_text(int number, const SampleUse& use) {
  return "sample " + text(number) + ": " + text(use.off_table_notes) + " of its " +
         notes_text(use.notes) + " off the note table (players round such periods to its " +
         "nearest entry)";
}

// Only 31-instrument modules have a restart byte: in 15-instrument ones the
// same byte holds the tempo.
void find_restart_past_song_end(const ModuleImage& image, const ModuleLayout& layout,
                                ModuleInfo* info) {
  if (layout.instruments != kTaggedInstruments) return;
  const int restart = image.byte(header_field_at(layout, restart_byte_at(layout.instruments)));
  // Orders count from 0, so in a song of 20 orders a restart at 19 is accepted and one at 20 is
  // reported. The song length must already be in info.
  if (restart == kNoRestart || restart < info->song_length) return;
  info->health.push_back({HealthKind::RestartPastSongEnd, std::nullopt, std::nullopt,
                          "the restart byte names order " + text(restart) + ", but the song has " +
                              text(info->song_length) + " orders"});
}

void find_duplicate_patterns(const ModuleImage& image, const ModuleLayout& layout,
                             ModuleInfo* info) {
  const std::vector<int> firsts = first_same_patterns(image, layout);
  for (int pattern = 0; pattern < layout.patterns; ++pattern) {
    const int first = firsts[static_cast<std::size_t>(pattern)];
    // A pattern that is its own first is either unique or the earliest of its copies. If patterns
    // 2, 5 and 9 are equal, 5 and 9 are reported, and both name 2.
    if (first == pattern) continue;
    add_pattern_problem(
        HealthKind::DuplicatePatterns, pattern,
        "pattern " + text(pattern) + " stores the same bytes as pattern " + text(first), info);
  }
}

}  // namespace

// The earliest pattern of each content is kept with its hash; a later
// pattern is compared in full only with those of the same hash, so the check
// stays linear in the grid for real modules (a module stores at most 256
// patterns, so the hashes are simply searched in turn).
std::vector<int> first_same_patterns(const ModuleImage& image, const ModuleLayout& layout) {
  // The cells are a view and not a copy, so an entry is of use only while the image's bytes stay
  // in place.
  struct Original {
    std::uint64_t hash;
    std::span<const std::uint8_t> cells;
    int pattern;
  };
  std::vector<Original> originals;
  std::vector<int> firsts;
  for (int pattern = 0; pattern < layout.patterns; ++pattern) {
    const std::span<const std::uint8_t> cells = pattern_cells(image, layout, pattern);
    const std::uint64_t hash = content_hash(cells);
    // The hash only saves work: equality is decided by the bytes, so two different patterns with
    // the same hash are still told apart.
    const auto original = std::find_if(originals.begin(), originals.end(), [&](const Original& o) {
      return o.hash == hash &&
             std::equal(o.cells.begin(), o.cells.end(), cells.begin(), cells.end());
    });
    // The iterator is read before the push below, which may reallocate the vector and invalidate
    // it. Contents A, B, A, A give 0, 1, 0, 0.
    firsts.push_back(original == originals.end() ? pattern : original->pattern);
    if (original == originals.end()) originals.push_back({hash, cells, pattern});
  }
  return firsts;
}

// The names are string literals, so the returned views stay valid for the whole run. Without a
// default case, a compiler that checks switches over enums can point out a new kind that has no
// name.
std::string_view health_kind_name(HealthKind kind) {
  switch (kind) {
    case HealthKind::NotesOnEmptySample:
      return "notes_on_empty_sample";
    case HealthKind::SampleNumberAboveInstruments:
      return "sample_number_above_instruments";
    case HealthKind::LoopPastEnd:
      return "loop_past_end";
    case HealthKind::TruncatedSampleData:
      return "truncated_sample_data";
    case HealthKind::TrailingData:
      return "trailing_data";
    case HealthKind::UnplayedPatterns:
      return "unplayed_patterns";
    case HealthKind::OffTableNotes:
      return "off_table_notes";
    case HealthKind::PeriodOutsideAmigaRange:
      return "period_outside_amiga_range";
    case HealthKind::RestartPastSongEnd:
      return "restart_past_song_end";
    case HealthKind::DuplicatePatterns:
      return "duplicate_patterns";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

// These are the same four kinds that find_damage_problems looks for; a kind added to one must be
// added to the other, or the two disagree on what damage is.
bool is_damage(HealthKind kind) {
  return kind == HealthKind::SampleNumberAboveInstruments || kind == HealthKind::LoopPastEnd ||
         kind == HealthKind::TruncatedSampleData || kind == HealthKind::RestartPastSongEnd;
}

// The calls follow the order of HealthKind, and since each check appends, this sequence is what
// puts the report in that order.
void find_health_problems(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo* info) {
  find_notes_on_empty_samples(info);
  find_sample_numbers_above_instruments(layout, info);
  find_loops_past_end(info);
  find_truncated_samples(image, layout, info);
  find_trailing_data(info);
  find_unplayed_patterns(info);
  // The pointer to member picks the counter that decides whether a sample is reported, so one loop
  // serves both period checks.
  find_notes_counted_by(&SampleUse::off_table_notes, HealthKind::OffTableNotes, off_table_text,
                        info);
  find_notes_counted_by(&SampleUse::notes_outside_classic, HealthKind::PeriodOutsideAmigaRange,
                        outside_classic_text, info);
  find_restart_past_song_end(image, layout, info);
  find_duplicate_patterns(image, layout, info);
}

// Runs the four checks that need no note counts, played orders or trailing size, so a caller can
// fill in far less of info. They keep the relative order they have in find_health_problems.
void find_damage_problems(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo* info) {
  find_sample_numbers_above_instruments(layout, info);
  find_loops_past_end(info);
  find_truncated_samples(image, layout, info);
  find_restart_past_song_end(image, layout, info);
}

}  // namespace vandrel

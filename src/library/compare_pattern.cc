// vandrel::compare_pattern: one pattern of a module before and after its
// conversion, decoded cell by cell, with the cells that changed and the
// notes that retuning clamped, and those counted for every pattern.
#include <algorithm>
#include <vector>

#include "library/memory_inputs.h"
#include "library/no_memory.h"
#include "library/note_name.h"
#include "library/status.h"
#include "module/note_walk.h"
#include "module/pattern_grid.h"
#include "module/play_order.h"
#include "transforms/retune_by_method.h"
#include "transforms/sample_order.h"

namespace vandrel {
namespace {

// Converts a module held in memory, then compares the source and converted images cell by cell.
// compare_or_throw sizes the counters and two mark vectors, find_changes and find_clamps fill
// them, and decode_pattern comes last because it reads the marks while building the cells of the
// requested pattern. Counts cover every pattern, marks and decoded cells just the requested one.
// Changes are marked by position in the grid, clamped notes by their channel in the source, so the
// converted side has to look its clamps up through source_channel.
constexpr std::size_t kRows = kRowsPerPattern;

// The cells of one pattern, row by row, channel 0 first in each row.
std::size_t cell_index(const ModuleLayout& layout, std::size_t row_in_pattern, int channel) {
  // With 4 channels, row 2 and channel 3 give 2 * 4 + 3 = 11.
  return row_in_pattern * static_cast<std::size_t>(layout.channels) +
         static_cast<std::size_t>(channel);
}

Cell decode_cell(std::span<const std::uint8_t, 4> bytes) {
  Cell cell;
  cell.period = cell_period(bytes);
  // Named from the period just stored, so the two lines must keep this order.
  cell.note = note_name(cell.period);
  cell.sample = cell_sample(bytes);
  cell.effect = cell_effect(bytes);
  cell.parameter = cell_parameter(bytes);
  return cell;
}

std::vector<int> source_channels(const ModuleLayout& layout, const ChannelConversion& channel) {
  std::vector<int> sources;
  for (int output = 0; output < layout.channels; ++output) {
    // The map goes from output channel to source channel and counts from 0, the result from 1: an
    // entry of 2 for output 0 makes the first element 3. Without a channel conversion each channel
    // is its own source.
    sources.push_back(channel.active ? channel.channel_map[static_cast<std::size_t>(output)] + 1
                                     : output + 1);
  }
  return sources;
}

// Counts the changed cells of every pattern and marks those of `pattern`.
void find_changes(const ModuleImage& source, const ModuleImage& converted,
                  const ModuleLayout& layout, int pattern, PatternComparison* result,
                  std::vector<bool>* changed) {
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      const auto before = cell_bytes(source, layout, row, channel);
      const auto after = cell_bytes(converted, layout, row, channel);
      // Both cells are taken at the same row and channel, so when channels are rearranged a moved
      // cell counts as changed unless its bytes equal those it replaced.
      if (std::equal(before.begin(), before.end(), after.begin())) continue;
      const std::size_t row_pattern = row / kRows;
      ++result->changed_cells[row_pattern];
      // For a pattern outside the module `changed` is empty, and this test keeps it from being
      // indexed: a negative number casts to a value far above any row's pattern.
      if (row_pattern == static_cast<std::size_t>(pattern)) {
        (*changed)[cell_index(layout, row % kRows, channel)] = true;
      }
    }
  }
}

// REQUIRES: rate.active
// Finds the clamped notes by the list's method, each note taken with the
// sample it was retuned by. Counts them for every pattern, lists and marks
// those of `pattern`.
void find_clamps(const ModuleImage& source, const ModuleLayout& layout, const RateConversion& rate,
                 int pattern, PatternComparison* result, std::vector<bool>* clamped) {
  const NoteRule rule(source, layout, rate);
  const SampleChoice choice(source, layout, song_positions(source, layout), rate);
  const auto visit = [&](std::size_t row, int channel, std::span<const std::uint8_t, 4> bytes,
                         int stored) {
    const std::int32_t period = cell_period(bytes);
    // A cell that names its sample uses the number the walk hands over. A note without one asks
    // `choice`, since the sample it was retuned by need not be the one the walk has stored for the
    // channel.
    const int sample = cell_sample(bytes) != 0 ? stored : choice.retuned_by(row, channel, stored);
    // Without a note, or without a sample in range, there is nothing to retune, so these cells
    // leave before the rule is asked.
    if (period == 0 || sample == 0 || sample > kMaxSampleNumber) return;
    const RetunedNote note = rule.retune(period, sample);
    if (!note.clamped) return;
    const std::size_t row_pattern = row / kRows;
    ++result->clamped_notes[row_pattern];
    // The count above is for all patterns; from here on only the requested one matters, and
    // `clamped` has room for no other.
    if (row_pattern != static_cast<std::size_t>(pattern)) return;
    const int row_in_pattern = static_cast<int>(row % kRows);
    (*clamped)[cell_index(layout, static_cast<std::size_t>(row_in_pattern), channel)] = true;
    // The row counts from 0 within the pattern, the channel from 1 and in the source's order.
    result->clamped.push_back(
        {row_in_pattern, channel + 1, sample, period, note.retuned, note.written});
  };
  walk_cells_with_samples(source, layout, visit);
}

void decode_pattern(const ModuleImage& source, const ModuleImage& converted,
                    const ModuleLayout& layout, int pattern, const std::vector<bool>& changed,
                    const std::vector<bool>& clamped, PatternComparison* result) {
  // The images are indexed by row over the whole module, the marks by row within the pattern,
  // hence first_row + row for one and row for the other.
  const std::size_t first_row = static_cast<std::size_t>(pattern) * kRows;
  for (std::size_t row = 0; row < kRows; ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::size_t at = cell_index(layout, row, channel);
      Cell before = decode_cell(cell_bytes(source, layout, first_row + row, channel));
      Cell after = decode_cell(cell_bytes(converted, layout, first_row + row, channel));
      // One mark serves both sides, as a change is a difference at the same position.
      before.changed = after.changed = changed[at];
      before.clamped = clamped[at];
      // Back to counting from 0. If output channel 0 plays source channel 2, source_channel holds
      // 3, `from` is 2, and the converted cell takes the clamp mark of the source cell it came
      // from.
      const int from = result->source_channel[static_cast<std::size_t>(channel)] - 1;
      after.clamped = clamped[cell_index(layout, row, from)];
      result->source.push_back(std::move(before));
      result->converted.push_back(std::move(after));
    }
  }
}

PatternComparison compare_or_throw(std::span<const std::uint8_t> module,
                                   std::string_view orders_text, std::string_view orders_name,
                                   int pattern) {
  PatternComparison result;
  MemoryInputs inputs(module, orders_text, orders_name);
  ConversionRun run;
  // A failed run returns with just the status and reason filled in; the pointers in `run` are
  // followed only after this check.
  if (const Outcome outcome = run_conversion(inputs, true, &run); !outcome.ok()) {
    result.status = library_status(outcome.status);
    result.reason = outcome.reason;
    return result;
  }
  // These are references into `run`, which must stay alive until the cells are decoded.
  const ModuleImage& source = *run.source;
  const ModuleImage& converted = *run.resources.image;
  const ModuleLayout& layout = run.converted.layout;
  const ConversionOrders& orders = run.converted.orders;
  result.patterns = layout.patterns;
  result.channels = layout.channels;
  result.source_channel = source_channels(layout, orders.channel_conversion);
  result.changed_cells.assign(static_cast<std::size_t>(layout.patterns), 0);
  result.clamped_notes.assign(static_cast<std::size_t>(layout.patterns), 0);
  // Without a pattern to show, both mark vectors have size 0.
  const bool stored = pattern >= 0 && pattern < layout.patterns;
  const std::size_t marks = stored ? kRows * static_cast<std::size_t>(layout.channels) : 0;
  std::vector<bool> changed(marks, false), clamped(marks, false);
  find_changes(source, converted, layout, pattern, &result, &changed);
  // find_clamps requires an active rate conversion; otherwise the clamp counts keep the zeros
  // assigned above.
  if (orders.rate_conversion.active) {
    find_clamps(source, layout, orders.rate_conversion, pattern, &result, &clamped);
  }
  if (stored) decode_pattern(source, converted, layout, pattern, changed, clamped, &result);
  return result;
}

}  // namespace

// A pattern number outside the module is not treated as a failure: the counts are still made, but
// no cells or clamped notes are listed.
PatternComparison compare_pattern(std::span<const std::uint8_t> module,
                                  std::string_view orders_text, std::string_view orders_name,
                                  int pattern) {
  return or_no_memory<compare_or_throw>(module, orders_text, orders_name, pattern);
}

}  // namespace vandrel

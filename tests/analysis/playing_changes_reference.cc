// The reference walks every cell of both grids and analyses both modules
// whole (analyse_module), then keeps the damage of the health reports;
// libxmp's and libopenmpt's readings are the product's, which the player
// suites check against the players themselves.
#include "playing_changes_reference.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/module_health.h"
#include "analysis/module_info.h"
#include "module/pattern_grid.h"
#include "module/tracker_identification.h"

namespace vandrel::testing {
namespace {

// Takes the values of any kind of finding and files them under the output. The order of the calls
// is the order of the findings, which the differential test compares as a whole.
void add(Findings& findings, auto values) {
  findings.push_back(finding_about(Subject::kOutput, std::move(values)));
}

// Asks about every cell's period, those without a note included; what a period of 0 counts as is
// left to xmp_period_in_range.
bool every_period_within_xmp_range(const ModuleImage& image, const ModuleLayout& layout) {
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      if (!xmp_period_in_range(cell_period(cell_bytes(image, layout, row, channel)))) return false;
    }
  }
  return true;
}

// Compares each player's reading of source and output, libxmp first. A reading may be absent, and
// then that player gives no finding, since there is nothing to compare.
void tracker_changes(const ModuleImage& source, const ModuleImage& output,
                     const ModuleLayout& layout, const RateConversion& rate, Findings& findings) {
  const std::optional<std::string> xmp[] = {xmp_tracker(source, layout),
                                            xmp_tracker(output, layout)};
  if (xmp[0] && xmp[1] && *xmp[0] != *xmp[1]) {
    // limits_keep_it looks at the source's periods, not the output's, and is false without walking
    // the grid when the rate conversion is off.
    add(findings, TrackerChanged{.source = *xmp[0],
                                 .output = *xmp[1],
                                 .limits_keep_it =
                                     rate.active && every_period_within_xmp_range(source, layout)});
  }
  const std::optional<OpenmptReading> openmpt[] = {openmpt_reading(source, layout),
                                                   openmpt_reading(output, layout)};
  if (openmpt[0] && openmpt[1] && *openmpt[0] != *openmpt[1]) {
    add(findings, TrackerChanged{.libopenmpt = true,
                                 .source = {},
                                 .output = {},
                                 .openmpt_source = *openmpt[0],
                                 .openmpt_output = *openmpt[1]});
  }
}

// Every global effect of the row, in channel order.
std::vector<int> global_effects(const ModuleImage& image, const ModuleLayout& layout,
                                std::size_t row) {
  // Effect and parameter are packed into one number, so that rows can be compared and sorted:
  // effect 0xD with parameter 0x10 becomes 0xD10. Of the 0xE effects only those whose parameter
  // starts with 6 or E count.
  std::vector<int> effects;
  for (int channel = 0; channel < layout.channels; ++channel) {
    const std::span<const std::uint8_t, 4> cell = cell_bytes(image, layout, row, channel);
    const int effect = cell_effect(cell);
    const int high = cell_parameter(cell) >> 4;
    if (effect == 0xB || effect == 0xD || effect == 0xF ||
        (effect == 0xE && (high == 0x6 || high == 0xE))) {
      effects.push_back(effect << 8 | cell_parameter(cell));
    }
  }
  return effects;
}

// A row counts when it holds the same global effects in another order. F06 then D00 turned into
// D00 then F06 counts; a row that lost or doubled one does not, as the sorted lists differ, nor
// does an exchange of two equal effects.
void reordered_rows(const ModuleImage& source, const ModuleImage& output,
                    const ModuleLayout& layout, Findings& findings) {
  GlobalEffectsReordered found;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    const std::vector<int> before = global_effects(source, layout, row);
    const std::vector<int> after = global_effects(output, layout, row);
    std::vector<int> sorted_before = before, sorted_after = after;
    std::sort(sorted_before.begin(), sorted_before.end());
    std::sort(sorted_after.begin(), sorted_after.end());
    if (before.size() < 2 || after == before || sorted_after != sorted_before) continue;
    // Only as many rows as `first` has room for are described; the count goes on past that, so it
    // can exceed the number described.
    if (found.rows < found.first.size()) {
      GlobalEffectsReordered::Row& named = found.first[found.rows];
      // The row index runs through all patterns: with 64 rows each, 130 is row 2 of pattern 2.
      named.pattern = row / kRowsPerPattern;
      named.row = static_cast<int>(row % kRowsPerPattern);
      // Tells how many places of `before` and `after` are filled. One number serves both, because
      // equal sorted lists have equal lengths.
      named.effects = before.size();
      std::copy(before.begin(), before.end(), named.before.begin());
      std::copy(after.begin(), after.end(), named.after.begin());
    }
    ++found.rows;
  }
  if (found.rows != 0) add(findings, std::move(found));
}

// Gives one finding for each run of problems of one kind in the source's report, with the run's
// first message and its length. This relies on the report keeping problems of a kind together.
void carried_damage(const ModuleImage& source, const ModuleImage& output,
                    const ModuleLayout& layout, Findings& findings) {
  const std::vector<HealthProblem> before = analyse_module(source, layout).health;
  const std::vector<HealthProblem> after = analyse_module(output, layout).health;
  for (std::size_t i = 0; i < before.size();) {
    const HealthProblem& first = before[i];
    std::size_t count = 0;
    // Moves `i` on for the outer loop, which has no step of its own. It advances at least once,
    // because before[i] is `first` itself.
    for (; i < before.size() && before[i].kind == first.kind; ++i) ++count;
    // The kind alone decides: damage counts as carried even if the output shows it for another
    // sample than the source.
    const bool kept = std::any_of(after.begin(), after.end(), [&](const HealthProblem& problem) {
      return problem.kind == first.kind;
    });
    if (is_damage(first.kind) && kept) {
      add(findings, CarriedDamage{std::string(health_kind_name(first.kind)), first.message, count});
    }
  }
}

}  // namespace

// Header and patterns up to the grid's end decide whether the output is an unchanged copy; sample
// data is not compared. A copy skips the tracker and row checks, but carried damage is looked for
// either way.
Findings playing_changes_in_full(const ModuleImage& source, const ModuleImage& output,
                                 const ModuleLayout& layout, const ConversionOrders& orders) {
  Findings findings;
  const std::span<const std::uint8_t> before = source.range(0, grid_end(layout));
  const std::span<const std::uint8_t> after = output.range(0, grid_end(layout));
  if (std::equal(before.begin(), before.end(), after.begin())) {
    add(findings, UnchangedCopy{});
  } else {
    tracker_changes(source, output, layout, orders.rate_conversion, findings);
    if (orders.channel_conversion.active) reordered_rows(source, output, layout, findings);
  }
  carried_damage(source, output, layout, findings);
  return findings;
}

}  // namespace vandrel::testing

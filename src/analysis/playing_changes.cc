// The source set against the output: their bytes, the players' readings of
// their tracker, their rows' global effects and their damage, each read
// only as far as the finding needs.
#include "analysis/playing_changes.h"

#include <algorithm>
#include <array>

#include "analysis/module_damage.h"
#include "analysis/reordered_effects.h"
#include "module/pattern_grid.h"
#include "module/tracker_identification.h"
#include "transforms/channel_fates.h"

namespace vandrel {
namespace {

void add(Findings& findings, auto values) {
  findings.push_back(finding_about(Subject::kOutput, std::move(values)));
}

void find_tracker_changes(const ModuleImage& source, const ModuleImage& output,
                          const ModuleLayout& layout, const RateConversion& rate,
                          Findings& findings) {
  const std::optional<std::string> xmp_before = xmp_tracker(source, layout);
  const std::optional<std::string> xmp_after = xmp_tracker(output, layout);
  if (xmp_before != xmp_after && xmp_before && xmp_after) {
    // Retuned periods within 108..907 leave the periods' test as it was.
    const bool limits_keep_it = rate.active && xmp_periods_in_range(source, layout);
    TrackerChanged changed;
    changed.source = *xmp_before;
    changed.output = *xmp_after;
    changed.limits_keep_it = limits_keep_it;
    add(findings, std::move(changed));
  }
  const std::optional<OpenmptReading> openmpt_before = openmpt_reading(source, layout);
  const std::optional<OpenmptReading> openmpt_after = openmpt_reading(output, layout);
  if (openmpt_before != openmpt_after && openmpt_before && openmpt_after) {
    TrackerChanged changed;
    changed.libopenmpt = true;
    changed.openmpt_source = *openmpt_before;
    changed.openmpt_output = *openmpt_after;
    add(findings, std::move(changed));
  }
}

// Each kind of the source's damage that the output's damage has too, in
// the order of the source's report.
void find_carried_damage(const std::vector<HealthProblem>& before,
                         const std::vector<HealthProblem>& after, Findings& findings) {
  // By kind, the last being DuplicatePatterns.
  std::array<bool, static_cast<std::size_t>(HealthKind::DuplicatePatterns) + 1> kept{};
  for (const HealthProblem& problem : after) {
    kept[static_cast<std::size_t>(problem.kind)] = true;
  }
  for (std::size_t i = 0; i < before.size();) {
    const HealthProblem& first = before[i];
    std::size_t count = 0;
    while (i < before.size() && before[i].kind == first.kind) ++count, ++i;
    if (kept[static_cast<std::size_t>(first.kind)]) {
      add(findings, CarriedDamage{std::string(health_kind_name(first.kind)), first.message, count});
    }
  }
}

// True when the conversion only moves every channel to another place: the
// header is the same and each pattern holds the same cells, which are all
// that the players' readings of the tracker take from it.
bool only_moves_channels(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                         const ModuleLayout& layout, const ConversionOrders& orders) {
  if (orders.rate_conversion.active) return false;
  // A map that drops no channel of as many takes each exactly once.
  if (!channel_fates(orders.channel_conversion, layout.channels).dropped.empty()) return false;
  const std::size_t header = layout.pattern_data_offset;
  return std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(header),
                    after.begin());
}

}  // namespace

Findings playing_changes(const ModuleImage& source, const ModuleImage& output,
                         const ModuleLayout& layout, const ConversionOrders& orders) {
  Findings findings;
  const std::size_t end = grid_end(layout);
  const std::span<const std::uint8_t> before = source.range(0, end);
  const std::span<const std::uint8_t> after = output.range(0, end);
  const bool unchanged = std::equal(before.begin(), before.end(), after.begin());
  if (unchanged) {
    add(findings, UnchangedCopy{});
  } else {
    if (!only_moves_channels(before, after, layout, orders)) {
      find_tracker_changes(source, output, layout, orders.rate_conversion, findings);
    }
    if (orders.channel_conversion.active) {
      if (std::optional<GlobalEffectsReordered> found =
              reordered_effects(source, output, layout, orders.channel_conversion)) {
        add(findings, std::move(*found));
      }
    }
  }
  const std::vector<HealthProblem> damage = module_damage(source, layout);
  if (!damage.empty()) {
    // A copy carries all of it.
    find_carried_damage(damage, unchanged ? damage : module_damage(output, layout), findings);
  }
  return findings;
}

}  // namespace vandrel

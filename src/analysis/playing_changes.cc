// The source set against the output: their bytes, the players' readings of
// their tracker, their rows' global effects and their damage.
#include "analysis/playing_changes.h"

#include <algorithm>
#include <array>

#include "analysis/module_damage.h"
#include "module/pattern_grid.h"
#include "module/tracker_identification.h"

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

// The row's global effects in channel order, as 0xCPP (E6x and EEx whole).
std::vector<int> global_effects(const ModuleImage& image, const ModuleLayout& layout,
                                std::size_t row) {
  std::vector<int> effects;
  for (int channel = 0; channel < layout.channels; ++channel) {
    const std::span<const std::uint8_t, 4> cell = cell_bytes(image, layout, row, channel);
    const int effect = cell_effect(cell);
    const int parameter = cell_parameter(cell);
    const bool global = effect == 0xB || effect == 0xD || effect == 0xF ||
                        (effect == 0xE && ((parameter >> 4) == 0x6 || (parameter >> 4) == 0xE));
    if (global) effects.push_back(effect << 8 | parameter);
  }
  return effects;
}

// The same effects in any order.
bool same_effects(std::vector<int> a, std::vector<int> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// Rows whose global effects the output holds in another order, the same
// effects otherwise: a remap that drops or duplicates one is said apart.
void find_reordered_effects(const ModuleImage& source, const ModuleImage& output,
                            const ModuleLayout& layout, Findings& findings) {
  GlobalEffectsReordered found;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    std::vector<int> before = global_effects(source, layout, row);
    if (before.size() < 2) continue;
    std::vector<int> after = global_effects(output, layout, row);
    if (after == before || !same_effects(before, after)) continue;
    if (found.rows < found.first.size()) {
      GlobalEffectsReordered::Row& named = found.first[found.rows];
      const CellPlace place = cell_place(row, 0);
      named.pattern = place.pattern;
      named.row = place.row;
      named.effects = before.size();
      std::copy(before.begin(), before.end(), named.before.begin());
      std::copy(after.begin(), after.end(), named.after.begin());
    }
    ++found.rows;
  }
  if (found.rows != 0) add(findings, std::move(found));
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
    find_tracker_changes(source, output, layout, orders.rate_conversion, findings);
    if (orders.channel_conversion.active) {
      find_reordered_effects(source, output, layout, findings);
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

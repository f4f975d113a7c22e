// The retuning methods' findings about how players will play the result,
// and the clamps of either method.
#include "transforms/retune_findings.h"

#include <cmath>

#include "module/tracker_identification.h"
#include "module/pattern_grid.h"
#include "module/period_table.h"
#include "transforms/note_shift.h"

namespace vandrel {
namespace {

// Turns the tallies of a finished retuning run into findings, each filed under the module and
// naming one sample. The loops go through the samples from 1 upward and skip those with nothing to
// tell, so each list comes out in sample order. The tallies are only read here, so they must be
// complete before a builder is called.
template <typename Values>
void add(Findings& findings, Values values) {
  findings.push_back(finding_about(Subject::kModule, std::move(values)));
}

}  // namespace

Findings periods_method_findings(const TableFit& fit) {
  Findings findings;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    if (entry.off_table == 0) continue;
    add(findings, PeriodsBetweenNotes{sample, entry.off_table, entry.notes, entry.worst_cents});
  }
  return findings;
}

Findings notes_method_findings(const ModuleImage& image, const ModuleLayout& layout,
                               const RateConversion& rate, const NotesRetuneReport& report) {
  Findings findings;
  // Both conditions concern the module as a whole, so they are settled once, before the loop over
  // samples.
  const bool openmpt_limits = report.only_notes_c1_to_b3 && limited_like_protracker(image, layout);
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleNotePlan& plan = report.plan[static_cast<std::size_t>(sample)];
    const SampleLimitNotes& limits = report.limits[static_cast<std::size_t>(sample)];
    if (!plan.retuned) continue;
    const double residual = residual_cents(rate.rate_of(sample), rate.base_freq, plan.semitones,
                                           plan.finetune_before, plan.finetune_after);
    // The absolute value treats flat and sharp errors alike: -0.3 cents is reported, 0.004 is not.
    // A sample whose finetune is set gets no such finding, whatever its residual.
    if (!plan.sets_finetune && std::fabs(residual) >= 0.005) {
      add(findings, WholeSemitonesOnly{sample, plan.semitones, residual, rate.rate_of(sample)});
    }
    if (openmpt_limits && plan.finetune_after > 0 && limits.at_b3 != 0) {
      add(findings, FlatAtB3{sample, limits.at_b3, plan.finetune_after});
    }
    if (report.only_periods_108_to_907 && limits.at_b0 != 0) {
      add(findings, B0AsC1{sample, limits.at_b0});
    }
    if (limits.disputed != 0) {
      add(findings,
          DisputedNotes{sample, limits.disputed,
                        cell_place(limits.first_disputed_row, limits.first_disputed_channel),
                        limits.first_disputed_period});
    }
  }
  return findings;
}

ClampedPeriods clamped_periods(const RateConversion& rate) {
  if (rate.method != RetuneMethod::Notes) return {rate.min_per, rate.max_per};
  const NoteRange allowed = notes_within(rate);
  // Periods fall as pitch rises, so the highest allowed note has the smallest period, the one that
  // too low periods are raised to.
  return {table_period(allowed.highest), table_period(allowed.lowest)};
}

Findings clamp_findings(const RetuneReport& report, const RateConversion& rate) {
  // Binds by position, so reordering the fields of ClampedPeriods would still compile but exchange
  // the two replacement periods in each finding.
  const auto [raised_to, lowered_to] = clamped_periods(rate);
  Findings findings;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleRetuneCounts& counts = report.samples[static_cast<std::size_t>(sample)];
    // The first_clamp fields describe a note only once a clamp has been counted, so they are read
    // after this check.
    if (counts.clamped() == 0) continue;
    add(findings, ClampedNotes{sample, counts.clamped_low, counts.clamped_high, rate.min_per,
                               raised_to, rate.max_per, lowered_to,
                               cell_place(counts.first_clamp_row, counts.first_clamp_channel),
                               counts.first_clamp_period, counts.first_clamp_retuned});
  }
  return findings;
}

}  // namespace vandrel

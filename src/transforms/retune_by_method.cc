// The choice between the two retuning methods, block by block.
#include "transforms/retune_by_method.h"

#include <algorithm>

#include "module/period_table.h"
#include "transforms/retune_in_blocks.h"
#include "transforms/kernels/transform_kernels.h"
#include "transforms/retune_findings.h"

namespace vandrel {

// Retunes notes by one of two methods, chosen by rate.method. NoteRule answers for a single note,
// while MethodRetune takes grid blocks and keeps its tallies between calls. Its constructor
// settles the path by filling notes_ or leaving it empty; blocks then pass through retune in
// storage order, and finish turns the totals into a report and findings.
NoteRule::NoteRule(const ModuleImage& header, const ModuleLayout& layout,
                   const RateConversion& rate)
    : rate_(rate), plan_(plan_note_moves(header, layout, rate)), allowed_(notes_within(rate)) {}

RetunedNote NoteRule::retune(std::int32_t period, int sample) const {
  // Returns before the limits apply, so a sample at base_freq keeps even a period outside
  // min_per..max_per.
  if (rate_.rate_of(sample) == rate_.base_freq) return {period, period, false};
  if (rate_.method == RetuneMethod::Notes) {
    const NoteMove move = move_note(period, plan_[static_cast<std::size_t>(sample)], allowed_);
    return {move.period, table_period(move.written), move.clamped()};
  }
  const std::int32_t retuned = retuned_period(period, rate_.rate_of(sample), rate_.base_freq);
  // With a rate half of base_freq and max_per 856, period 500 retunes to 1000, is written as 856
  // and counts as clamped.
  const std::int32_t written = std::clamp(retuned, rate_.min_per, rate_.max_per);
  return {retuned, written, written != retuned};
}

MethodRetune::MethodRetune(ModuleImage& header, const ModuleLayout& layout,
                           const RateConversion& rate)
    : layout_(layout), rate_(rate), fit_(rate) {
  if (rate.method == RetuneMethod::Notes) notes_.emplace(header, layout, rate);
}

void MethodRetune::retune(const GridBlock& block) {
  if (notes_) {
    notes_->retune(block);
    return;
  }
  // The counts add up in periods_, so a block passed twice would be counted twice.
  retune_block(chosen_kernels().retune, block, rate_, &periods_, &fit_);
}

void MethodRetune::finish(const ModuleImage& header, RetuneReport* report,
                          Findings* findings) const {
  *report = notes_ ? notes_->report().counts : periods_;
  *findings = clamp_findings(*report, rate_);
  // Appended after the clamps, because the assignment above replaces whatever *findings held.
  Findings method = notes_ ? notes_method_findings(header, layout_, rate_, notes_->report())
                           : periods_method_findings(fit_.fit());
  for (Finding& finding : method) findings->push_back(std::move(finding));
}

void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, Findings* findings) {
  MethodRetune retune(image, layout, rate);
  retune.retune(whole_grid(image, layout));
  retune.finish(image, report, findings);
}

}  // namespace vandrel

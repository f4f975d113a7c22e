// The choice between the two retuning methods, block by block.
#include "transforms/retune_by_method.h"

#include "transforms/retune_in_blocks.h"
#include "transforms/kernels/transform_kernels.h"
#include "transforms/retune_findings.h"

namespace vandrel {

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
  retune_block(chosen_kernels().retune, block, rate_, &periods_, &fit_);
}

void MethodRetune::finish(const ModuleImage& header, RetuneReport* report,
                          Findings* findings) const {
  *report = notes_ ? notes_->report().counts : periods_;
  *findings = clamp_findings(*report, rate_);
  const Findings method = notes_ ? notes_method_findings(header, layout_, rate_, notes_->report())
                                 : periods_method_findings(fit_.fit());
  findings->insert(findings->end(), method.begin(), method.end());
}

void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, Findings* findings) {
  MethodRetune retune(image, layout, rate);
  retune.retune(whole_grid(image, layout));
  retune.finish(image, report, findings);
}

}  // namespace vandrel

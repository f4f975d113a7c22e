// The choice between the two retuning methods, block by block.
#include "transforms/retune_by_method.h"

#include "transforms/retune_in_blocks.h"
#include "transforms/retune_warnings.h"
#include "transforms/kernels/transform_kernels.h"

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
  fit_.add(*block.image, block.layout, block.remembered);
  retune_block(chosen_kernels().retune, block, rate_, &periods_);
}

void MethodRetune::finish(const ModuleImage& header, RetuneReport* report,
                          std::vector<std::string>* warnings) const {
  if (notes_) {
    *report = notes_->report().counts;
    *warnings = notes_method_warnings(header, layout_, rate_, notes_->report());
  } else {
    *report = periods_;
    *warnings = periods_method_warnings(fit_.fit());
  }
}

void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, std::vector<std::string>* warnings) {
  MethodRetune retune(image, layout, rate);
  retune.retune(whole_grid(image, layout));
  retune.finish(image, report, warnings);
}

}  // namespace vandrel

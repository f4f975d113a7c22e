// Retuning by the method the orders list names, with what it finds: the
// notes clamped and how players will play the result; over a whole grid,
// or over a grid taken block by block.
#ifndef VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_
#define VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_

#include <optional>

#include "findings/finding.h"
#include "module/grid_block.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_notes.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// What retuning by the list's method gives one note: the period before the
// limits, and the one written.
struct RetunedNote {
  std::int32_t retuned = 0;
  std::int32_t written = 0;
  bool clamped = false;  // the limits changed it
};

// The list's method for one note at a time, as MethodRetune retunes it.
class NoteRule {
 public:
  // REQUIRES: image_holds_header(header), rate.active
  NoteRule(const ModuleImage& header, const ModuleLayout& layout, const RateConversion& rate);

  // REQUIRES: 1 <= sample <= kMaxSampleNumber, 1 <= period <= 4095
  // The note unchanged when the sample has base_freq as its rate.
  RetunedNote retune(std::int32_t period, int sample) const;

 private:
  RateConversion rate_;
  NotePlan plan_;
  NoteRange allowed_;
};

class MethodRetune {
 public:
  // REQUIRES: image_holds_header(header), rate.active
  // Makes in the header what the method changes there: the notes method's
  // finetunes.
  MethodRetune(ModuleImage& header, const ModuleLayout& layout, const RateConversion& rate);

  // Retunes the block, the next in storage order, by retune_periods' rule
  // through the walk chosen for this processor or by retune_notes' rule.
  void retune(const GridBlock& block);

  // REQUIRES: every block of the grid retuned; `header` as the constructor
  //           left it
  // Fills *report with the notes retuned and clamped, and sets *findings
  // to the clamps, then the method's findings (transforms/retune_findings.h).
  void finish(const ModuleImage& header, RetuneReport* report, Findings* findings) const;

 private:
  ModuleLayout layout_;
  RateConversion rate_;
  std::optional<NotesRetune> notes_;  // the notes method
  TableFitTally fit_;                 // the periods method: its fit, taken as it retunes
  RetuneReport periods_;
};

// REQUIRES: image_holds_grid(image, layout), rate.active
// MethodRetune over the whole grid.
void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, Findings* findings);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_BY_METHOD_H_

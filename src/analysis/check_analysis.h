// What a conversion did to a module, for --check, the batch report and the
// browser page: the notes each retuned sample got, clamps included, where
// each output channel came from, and how many cells and bytes changed.
#ifndef VANDREL_ANALYSIS_CHECK_ANALYSIS_H_
#define VANDREL_ANALYSIS_CHECK_ANALYSIS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "module/module_image.h"
#include "transforms/converted_module.h"
#include "transforms/periods_table_fit.h"
#include "transforms/retune_notes.h"
#include "transforms/sample_order.h"

namespace vandrel {

// One sample that the list gives a rate other than base_freq.
struct RetunedSample {
  int sample = 0;
  std::int32_t rate = 0;
  SampleRetuneCounts counts;
  // The period written for the first clamped note; meaningful when
  // counts.clamped() is not 0.
  std::int32_t first_clamp_written = 0;
  // The periods its notes have after retuning and clamping; meaningful
  // when counts.notes_retuned is not 0.
  std::int32_t lowest_period = 0;
  std::int32_t highest_period = 0;
  // What each method makes of the sample, whichever the list chose: how
  // the periods method's notes fit the period table, and the notes
  // method's move and finetune.
  SampleTableFit by_periods;
  SampleNotePlan by_notes;
};

struct CheckReport {
  ConvertedModule conversion;          // layout, orders and the walk's counts
  std::vector<RetunedSample> retuned;  // by sample number; empty unless retuning ran
  // The periods clamped notes got at min_per and max_per (the limits, or
  // with method=notes the nearest table notes within them); 0 unless
  // retuning ran.
  std::int32_t raised_to = 0;
  std::int32_t lowered_to = 0;
  // The notes that name no sample where the song's order and storage order
  // give samples of different rates; all zero unless retuning ran.
  SampleOrderNotes sample_order;
  std::vector<int> dropped;       // source channels no output takes, from 0
  std::vector<int> duplicated;    // source channels several outputs take, from 0
  std::size_t cells_changed = 0;  // grid cells whose four bytes differ
  std::size_t bytes_changed = 0;  // bytes that differ anywhere in the file
};

// REQUIRES: `converted` is `source` after run_conversion succeeded with
//           `conversion`
// Fills *report. Returns false when no memory could be had to replay the
// retuning for the period ranges.
bool make_check_report(std::span<const std::uint8_t> source, const ModuleImage& converted,
                       const ConvertedModule& conversion, CheckReport* report);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_CHECK_ANALYSIS_H_

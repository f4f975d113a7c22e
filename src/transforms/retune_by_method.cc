// The choice between the two retuning methods.
#include "transforms/retune_by_method.h"

#include "transforms/periods_table_fit.h"
#include "transforms/retune_notes.h"
#include "transforms/retune_warnings.h"

namespace vandrel {

void retune_by_method(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                      RetuneReport* report, std::vector<std::string>* warnings) {
  if (rate.method == RetuneMethod::Notes) {
    NotesRetuneReport notes;
    retune_notes(image, layout, rate, &notes);
    *report = notes.counts;
    *warnings = notes_method_warnings(image, layout, rate, notes);
  } else {
    // The fit is taken from the periods as they are before retuning.
    *warnings = periods_method_warnings(periods_table_fit(image, layout, rate));
    retune_periods(image, layout, rate, report);
  }
}

}  // namespace vandrel

// Which tracker's module each player takes a module for, by the rules of
// libxmp 4.5 (its module loader's tag table, header tests and the periods
// of the patterns) and of libopenmpt (its ProTracker limits and its Scream
// Tracker test). The periods a conversion writes can change the answer, and
// with it how the player plays the module.
#ifndef VANDREL_MODULE_TRACKER_IDENTIFICATION_H_
#define VANDREL_MODULE_TRACKER_IDENTIFICATION_H_

#include <optional>
#include <string>

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "module/period_table.h"

namespace vandrel {

// libxmp keeps a module's periods within C-1..B-3 when all of them lie
// within 108..907 (0 is no note).
inline bool xmp_period_in_range(int period) {
  return period == 0 || (period >= 108 && period <= 907);
}

// REQUIRES: image_holds_grid(image, layout)
// True when every period of the grid passes xmp_period_in_range.
bool xmp_periods_in_range(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: image_holds_grid(image, layout), held whole up to its grid end
// libxmp's name for the module's kind, as its module type reads ("Protracker
// M.K.", "Scream Tracker M.K.", ...); nullopt for a module that its loader
// of this rule does not take (15 instruments, another tag, a container).
std::optional<std::string> xmp_tracker(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: as for xmp_tracker
// How libopenmpt reads a module tagged M.K., M!K! or PATT; nullopt for a
// module of another tag or of 15 instruments.
std::optional<OpenmptReading> openmpt_reading(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: image_holds_header(image)
// libopenmpt keeps ProTracker's limits only for modules a ProTracker could
// have written: tagged M.K. or M!K!, and no sample with a loop of length 0.
bool limited_like_protracker(const ModuleImage& image, const ModuleLayout& layout);

// libopenmpt loads a period as a note within C-1..B-3 (4095 and 0 as no note):
// a period nearer C-1 than B-0 and nearer B-3 than C-4, halfway loading as
// the higher note, since nearest_note loads no longer period as a higher note.
inline bool openmpt_amiga_period(int period) {
  constexpr int kLongest = (table_period(kNoteC1 - 1) + table_period(kNoteC1)) / 2;
  constexpr int kShortest = (table_period(kNoteB3) + table_period(kNoteB3 + 1)) / 2 + 1;
  return period == 0 || period == 4095 || (period >= kShortest && period <= kLongest);
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_TRACKER_IDENTIFICATION_H_

// How libopenmpt would play a repaired file otherwise than the file before
// it, with the values before and after that the words of a reason name.
#ifndef VANDREL_REPAIR_PLAYED_OTHERWISE_H_
#define VANDREL_REPAIR_PLAYED_OTHERWISE_H_

#include <optional>
#include <utility>

#include "repair/openmpt_loading.h"
#include "repair/repair_note.h"

namespace vandrel {

// The first way of playing in which the two differ, and whether it held in
// `before`.
std::optional<std::pair<OpenmptMode, bool>> mode_difference(const OpenmptModes& before,
                                                            const OpenmptModes& after);

// REQUIRES: difference == *openmpt_difference(before, after)
PlayedOtherwise played_otherwise(const OpenmptLoading& before, const OpenmptLoading& after,
                                 const OpenmptDifference& difference);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_PLAYED_OTHERWISE_H_

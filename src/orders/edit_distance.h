// How far apart two names are, for "did you mean" hints.
#ifndef VANDREL_ORDERS_EDIT_DISTANCE_H_
#define VANDREL_ORDERS_EDIT_DISTANCE_H_

#include <cstddef>
#include <string_view>

namespace vandrel {

// The Damerau distance of `a` and `b` (optimal string alignment): the
// fewest letters inserted, removed or replaced, or pairs of neighbouring
// letters swapped, that turn `a` into `b`, no letter being edited twice.
// Bytes compare exactly. Costs |a| * |b| steps.
std::size_t damerau_distance(std::string_view a, std::string_view b);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_EDIT_DISTANCE_H_

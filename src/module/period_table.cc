// Membership of the note table, searched as the falling sequence it is.
#include "module/period_table.h"

#include <algorithm>
#include <functional>

namespace vandrel {

bool on_period_table(int period) {
  return std::binary_search(kPeriodTable.begin(), kPeriodTable.end(), period, std::greater<>());
}

}  // namespace vandrel

// Validating the conversion orders list into ConversionOrders, and noting
// what in it a run would pass over.
#ifndef VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_
#define VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

#include <optional>

#include "orders/conversion_orders.h"
#include "orders/list_notes.h"
#include "orders/orders_list_reader.h"
#include "orders/orders_problem.h"
#include "orders/orders_schema.h"

namespace vandrel {

// REQUIRES: 1 <= channels <= kMaxChannelNumber
// Checks every key of the table (orders/orders_schema.h) in its order, the
// channels' against the module's `channels`, and fills *orders. Returns the
// first check that fails, or nullopt when the list is valid. Adds to
// *warnings, with their lines, whatever the run passes over or reads
// differently from how it looks: stray lines, sections and keys never read,
// repeated keys, cut values and texts that are no number where one is read.
std::optional<OrdersProblem> validate_conversion_orders(const OrdersListReader& reader,
                                                        int channels, ConversionOrders* orders,
                                                        ListNotes* warnings);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

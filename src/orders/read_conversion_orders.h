// Validating the conversion orders list into ConversionOrders.
#ifndef VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_
#define VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

#include <string>

#include "driver/exit_status.h"
#include "orders/conversion_orders.h"
#include "orders/orders_list_reader.h"

namespace vandrel {

// The key name of a sample or channel number: plain decimal, no sign, no
// leading zero.
std::string number_key(int number);

// REQUIRES: 4 <= channels <= 32
// Checks every setting in its fixed order and fills *orders. Returns
// Success, or OrdersInvalid at the first check that fails.
ExitStatus validate_conversion_orders(const OrdersListReader& reader, int channels,
                                      ConversionOrders* orders);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

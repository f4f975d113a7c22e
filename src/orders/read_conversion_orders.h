// Reading and validating the conversion orders list into ConversionOrders.
#ifndef VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_
#define VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

#include <optional>
#include <ostream>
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

// REQUIRES: !orders_reader->has_value(), 4 <= channels <= 32
// Opens the list named `name` below the current directory into
// *orders_reader and validates it. On success releases the reader, prints
// "Conversion orders loaded ...\n" and returns Success; otherwise returns
// OrdersOpenFailed or OrdersInvalid, leaving any reader for the caller to
// release.
ExitStatus read_conversion_orders(const std::string& name, int channels,
                                  std::optional<OrdersListReader>* orders_reader,
                                  std::ostream& out, ConversionOrders* orders);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_READ_CONVERSION_ORDERS_H_

// The one rule by which every mode finds the conversion orders list: the
// current directory, a separator and the name as given, joined as text.
#ifndef VANDREL_CLI_ORDERS_LIST_LOOKUP_H_
#define VANDREL_CLI_ORDERS_LIST_LOOKUP_H_

#include <optional>
#include <string>

#include "orders/orders_list_reader.h"
#include "pipeline/outcome.h"

namespace vandrel {

// Opens the list `name` below the current directory (orders_list_path).
// Fails with OrdersOpenFailed (SystemError without memory), a reason that
// says where it was looked up, and, for a name starting with / or ~ (on
// Windows also a drive letter or \\), a hint that lists are looked up
// there, with the relative name that reaches the file it names, when that
// file exists.
Outcome open_orders_list(const std::string& name, std::optional<OrdersListReader>* reader);

// Opens the list at `path`, a file a run found rather than a name the user
// gave: relative to the current directory, or absolute. Fails as
// open_orders_list does, without a hint.
Outcome open_found_list(const std::string& path, std::optional<OrdersListReader>* reader);

}  // namespace vandrel

#endif  // VANDREL_CLI_ORDERS_LIST_LOOKUP_H_

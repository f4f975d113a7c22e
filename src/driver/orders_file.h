// Opening the conversion orders list that a command line names.
#ifndef VANDREL_DRIVER_ORDERS_FILE_H_
#define VANDREL_DRIVER_ORDERS_FILE_H_

#include <string>

#include "driver/conversion_steps.h"

namespace vandrel {

// An opener of the list `name`, looked up below the current directory.
// REQUIRES: `name` outlives the opener
OrdersOpener orders_file_opener(const std::string& name);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_ORDERS_FILE_H_

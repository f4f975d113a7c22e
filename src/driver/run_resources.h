// What a run holds (the source file, the module image, the orders-list
// reader) and the one procedure that releases it.
#ifndef VANDREL_DRIVER_RUN_RESOURCES_H_
#define VANDREL_DRIVER_RUN_RESOURCES_H_

#include <optional>

#include "driver/unique_fd.h"
#include "module/module_image.h"
#include "orders/orders_list_reader.h"

namespace vandrel {

struct RunResources {
  UniqueFd source_file;              // open only while the source is read
  std::optional<ModuleImage> image;  // from allocation until output written
  std::optional<OrdersListReader> orders_reader;  // while the list is read
};

// Closes the source file, releases the image and the reader, in that
// order; only what is held is released, and every member is empty after.
void release_resources(RunResources& resources);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_RUN_RESOURCES_H_

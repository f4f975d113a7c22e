// Release of a run's resources in their fixed order.
#include "driver/run_resources.h"

namespace vandrel {

void release_resources(RunResources& resources) {
  resources.source_file.reset();
  resources.image.reset();
  resources.orders_reader.reset();
}

}  // namespace vandrel

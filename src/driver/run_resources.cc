// Release of a run's resources in their fixed order.
#include "driver/run_resources.h"

namespace vandrel {

void close_source_file(RunResources& resources) {
  if (resources.source_file != nullptr) {
    std::fclose(resources.source_file);  // a failed close has no status
    resources.source_file = nullptr;
  }
}

void release_resources(RunResources& resources) {
  close_source_file(resources);
  resources.image.reset();
  resources.orders_reader.reset();
}

}  // namespace vandrel

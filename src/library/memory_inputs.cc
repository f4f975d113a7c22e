// Loading a module and opening a list that are already in memory: a copy of
// the module, and a reader over the text.
#include "library/memory_inputs.h"

#include <string>

namespace vandrel {

Outcome MemoryInputs::load_module(std::optional<ModuleImage>* image) {
  ModuleImage copy;
  if (!ModuleImage::copy_of(module_, &copy)) {
    return Outcome::failure(ExitStatus::SystemError, "no memory for a module of " +
                                                         std::to_string(module_.size()) + " bytes");
  }
  *image = std::move(copy);
  return Outcome::success();
}

Outcome MemoryInputs::open_orders(std::optional<OrdersListReader>* reader) {
  reader->emplace(OrdersListReader::from_text(orders_text_));
  return Outcome::success();
}

}  // namespace vandrel

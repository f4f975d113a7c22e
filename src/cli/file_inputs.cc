// The source file and the orders list below the current directory.
#include "cli/file_inputs.h"

#include "cli/orders_list_lookup.h"
#include "cli/os/source_file.h"

namespace vandrel {

std::string_view FileInputs::module_list_advice() const {
  return operands_ == Operands::WithOutput ? "are OUTPUT and ORDERS swapped?" : "";
}

Outcome FileInputs::load_module(std::optional<ModuleImage>* image) {
  if (Outcome opened =
          SourceStream::open(source_path_, output_path_, standard_output_free_, image, &stream_);
      !opened.ok() || stream_ != nullptr) {
    return opened;
  }
  return load_source_image(source_path_, image);
}

Outcome FileInputs::open_orders(std::optional<OrdersListReader>* reader) {
  return open_orders_list(orders_name_, reader);
}

}  // namespace vandrel

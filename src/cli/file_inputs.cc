// The source file and the orders list below the current directory, with the
// reason a failure to open the list gets.
#include "cli/file_inputs.h"

#include "cli/os/source_file.h"
#include "orders/orders_list_path.h"

namespace vandrel {

Outcome FileInputs::load_module(std::optional<ModuleImage>* image) {
  if (Outcome opened = stream_.open(image); !opened.ok() || stream_.is_open()) return opened;
  return load_source_image(source_path_, image);
}

Outcome FileInputs::open_orders(std::optional<OrdersListReader>* reader) {
  const std::string& name = orders_name_;
  const std::optional<std::filesystem::path> path = orders_list_path(name);
  if (!path) {
    return Outcome::failure(ExitStatus::OrdersOpenFailed,
                            "cannot open conversion orders list '" + name +
                                "': the current directory cannot be found");
  }
  std::string why;
  const OrdersListReader::OpenResult result = OrdersListReader::open(*path, reader, &why);
  if (result == OrdersListReader::OpenResult::Opened) return Outcome::success();
  std::string reason = "cannot open conversion orders list '" + name + "' (looked up as '" +
                       path->string() + "'): " + why;
  if (name.starts_with('/') || name.starts_with('~')) {
    reason += "\nhint: lists are always looked up below the current directory";
  }
  return Outcome::failure(result == OrdersListReader::OpenResult::NoMemory
                              ? ExitStatus::SystemError
                              : ExitStatus::OrdersOpenFailed,
                          std::move(reason));
}

}  // namespace vandrel

// The orders list below the current directory, with the reason a failure
// to open it gets.
#include "driver/orders_file.h"

#include "orders/orders_list_path.h"

namespace vandrel {

// Makes the opener that convert_loaded_image calls once the module has been described, so a
// refused module ends the run before the list is looked for. The path is worked out at that call,
// not when the opener is made, and the lambda holds just a reference to the name.
OrdersOpener orders_file_opener(const std::string& name) {
  return [&name](std::optional<OrdersListReader>* reader) {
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
    // Only NoMemory becomes SystemError; every other result but Opened counts as a list that
    // cannot be opened.
    return Outcome::failure(result == OrdersListReader::OpenResult::NoMemory
                                ? ExitStatus::SystemError
                                : ExitStatus::OrdersOpenFailed,
                            std::move(reason));
  };
}

}  // namespace vandrel

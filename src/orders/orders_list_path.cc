// Joining the current directory and the list's name as plain text, so that
// the name is never reinterpreted (operator/ would let "/x" replace it).
#include "orders/orders_list_path.h"

namespace vandrel {

std::optional<std::filesystem::path> orders_list_path(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return std::filesystem::path(cwd.native() + "/" + name);
}

}  // namespace vandrel

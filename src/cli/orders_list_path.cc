// Joining the current directory and the list's name as plain text, so that
// the name is never reinterpreted (operator/ would let "/x" replace it;
// operator+= only appends).
#include "cli/orders_list_path.h"

#include "cli/path_text.h"

namespace vandrel {

std::optional<std::filesystem::path> orders_list_path(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  std::filesystem::path joined = cwd;
  joined += "/";
  joined += path_from_text(name);
  return joined;
}

}  // namespace vandrel

// Joining the current directory and the list's name as plain text, so that
// the name is never reinterpreted (operator/ would let "/x" replace it;
// operator+= only appends).
#include "cli/orders_list_path.h"

#include "cli/path_text.h"

namespace vandrel {

std::filesystem::path joined_below(const std::filesystem::path& directory,
                                   const std::string& name) {
  std::filesystem::path joined = directory;
  joined += "/";
  joined += path_from_text(name);
  return joined;
}

std::optional<std::filesystem::path> orders_list_path(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return joined_below(cwd, name);
}

}  // namespace vandrel

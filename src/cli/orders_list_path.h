// Where the conversion orders list is looked for: always below the current
// directory.
#ifndef VANDREL_CLI_ORDERS_LIST_PATH_H_
#define VANDREL_CLI_ORDERS_LIST_PATH_H_

#include <filesystem>
#include <optional>
#include <string>

namespace vandrel {

// `directory`, one separator, then `name` unchanged.
std::filesystem::path joined_below(const std::filesystem::path& directory, const std::string& name);

// The current directory, one separator, then `name` unchanged: an absolute
// name is still placed below the current directory. nullopt when the
// current directory cannot be obtained.
std::optional<std::filesystem::path> orders_list_path(const std::string& name);

}  // namespace vandrel

#endif  // VANDREL_CLI_ORDERS_LIST_PATH_H_

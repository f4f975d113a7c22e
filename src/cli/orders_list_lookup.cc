// The orders list as every mode looks it up, with the reason and hint a
// failure to open it gets.
#include "cli/orders_list_lookup.h"

#include <cstdlib>
#include <filesystem>

#include "cli/orders_list_path.h"
#include "cli/os/orders_list_file.h"
#include "cli/path_text.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Whether a list name looks absolute: it starts at a root ("/"; on Windows
// also a drive, "\\" or a share) or at "~".
bool looks_absolute(const std::string& name) {
  return name.starts_with('~') || path_from_text(name).has_root_path();
}

// The file an absolute-looking list name was meant to name: the name
// itself, or "~/" read as the home directory, as a shell would have.
std::optional<fs::path> meant_file(const std::string& name) {
  if (path_from_text(name).has_root_path()) return path_from_text(name);
  const char* home = std::getenv("HOME");
  if (name.starts_with("~/") && home != nullptr && *home != '\0') {
    return path_from_text(std::string(home) + name.substr(1));
  }
  return std::nullopt;
}

// The name that reaches the list the user meant from the current
// directory, as the lookup joins it; nullopt when that file does not exist.
std::optional<std::string> relative_list_name(const std::string& name) {
  const std::optional<fs::path> meant = meant_file(name);
  std::error_code ec;
  if (!meant || !fs::is_regular_file(*meant, ec)) return std::nullopt;
  const fs::path relative = fs::relative(*meant, fs::current_path(ec), ec);
  if (ec || relative.empty()) return std::nullopt;
  return text_of_path(relative);
}

std::string absolute_name_hint(const std::string& name) {
  std::string hint = "hint: lists are always looked up below the current directory";
  if (const std::optional<std::string> relative = relative_list_name(name)) {
    hint += "; from here that list is '" + *relative + "'";
  }
  return hint;
}

// The failure `result` of opening the list named `name`, saying `where`
// after the name, and why.
Outcome open_failure(OrdersListFile::OpenResult result, const std::string& name,
                     const std::string& where, const std::string& why) {
  return Outcome::failure(result == OrdersListFile::OpenResult::NoMemory
                              ? ExitStatus::SystemError
                              : ExitStatus::OrdersOpenFailed,
                          "cannot open conversion orders list '" + name + "'" + where + ": " + why);
}

// `name` from the current directory itself: its leading slashes left out,
// it names what the current directory's path, a "/" and `name` joined as
// text name, also where that path is longer than the system takes.
fs::path below_current_directory(const std::string& name) {
  const std::size_t first = name.find_first_not_of('/');
  return first == std::string::npos ? fs::path(".") : path_from_text(name.substr(first));
}

}  // namespace

Outcome open_orders_list(const std::string& name, std::optional<OrdersListReader>* reader) {
  // The list is reached from the current directory itself, by the same
  // rule; the directory's own path is asked only for the words of a
  // failure, which the lookup below gives as it always has.
  std::string why;
  if (OrdersListFile::open(joined_below(".", name), reader, &why) ==
      OrdersListFile::OpenResult::Opened) {
    return Outcome::success();
  }
  // The joined path names the list in a failure's reason; a current
  // directory whose path is too long for it is read from by the name alone.
  const std::optional<fs::path> path = orders_list_path(name);
  OrdersListFile::OpenResult result = OrdersListFile::OpenResult::NameTooLong;
  if (path) result = OrdersListFile::open(*path, reader, &why);
  if (result == OrdersListFile::OpenResult::NameTooLong) {
    result = OrdersListFile::open(below_current_directory(name), reader, &why);
  }
  if (result == OrdersListFile::OpenResult::Opened) return Outcome::success();
  Outcome opened = open_failure(result, name,
                                path ? " (looked up as '" + text_of_path(*path) + "')"
                                     : " (looked up below the current directory)",
                                why);
  if (looks_absolute(name)) opened.hint = absolute_name_hint(name);
  return opened;
}

Outcome open_found_list(const std::string& path, std::optional<OrdersListReader>* reader) {
  std::string why;
  const OrdersListFile::OpenResult result =
      OrdersListFile::open(path_from_text(path), reader, &why);
  if (result == OrdersListFile::OpenResult::Opened) return Outcome::success();
  return open_failure(result, path, "", why);
}

}  // namespace vandrel

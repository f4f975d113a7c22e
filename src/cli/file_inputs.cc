// The source file and the orders list below the current directory, with the
// reason and hint a failure to open the list gets.
#include "cli/file_inputs.h"

#include <cstdlib>
#include <filesystem>

#include "cli/os/source_file.h"
#include "orders/orders_list_path.h"
#include "orders/path_text.h"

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

}  // namespace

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
  const std::string& name = orders_name_;
  // The list below the current directory, reached from it: the directory's
  // own name is asked only for the words of a failure, which the lookup
  // below gives as it always has.
  std::filesystem::path from_here = ".";
  from_here += "/";
  from_here += path_from_text(name);
  std::string unused;
  if (OrdersListReader::open(from_here, reader, &unused) == OrdersListReader::OpenResult::Opened) {
    return Outcome::success();
  }
  const std::optional<std::filesystem::path> path = orders_list_path(name);
  if (!path) {
    return Outcome::failure(
        ExitStatus::OrdersOpenFailed,
        "cannot open conversion orders list '" + name + "': the current directory cannot be found");
  }
  std::string why;
  const OrdersListReader::OpenResult result = OrdersListReader::open(*path, reader, &why);
  if (result == OrdersListReader::OpenResult::Opened) return Outcome::success();
  const std::string reason = "cannot open conversion orders list '" + name + "' (looked up as '" +
                             text_of_path(*path) + "'): " + why;
  const std::string hint = looks_absolute(name) ? absolute_name_hint(name) : "";
  return Outcome::failure(result == OrdersListReader::OpenResult::NoMemory
                              ? ExitStatus::SystemError
                              : ExitStatus::OrdersOpenFailed,
                          reason, hint);
}

}  // namespace vandrel

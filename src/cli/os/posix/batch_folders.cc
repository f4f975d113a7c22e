// The folders a batch writes into, on POSIX systems: made with
// std::filesystem.
#include "cli/os/batch_system.h"

#include <filesystem>
#include <system_error>

#include "cli/os/failure_reason.h"

namespace vandrel {

Outcome make_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return Outcome::success();
  return Outcome::failure(ExitStatus::OutputCreateFailed,
                          "cannot create the folder " + in_quotes(folder) + ": " + error.message());
}

}  // namespace vandrel

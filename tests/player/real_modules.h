// The real modules a stage of CI fetches from Debian's game data packages
// (none is shipped), named by VANDREL_REAL_MODULES.
#ifndef VANDREL_TESTS_PLAYER_REAL_MODULES_H_
#define VANDREL_TESTS_PLAYER_REAL_MODULES_H_

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace vandrel::testing {

// The modules under `folder`, by name, in a stable order.
inline std::vector<std::filesystem::path> modules_under(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (entry.is_regular_file() && extension == ".mod") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_PLAYER_REAL_MODULES_H_

// Everything below a directory, so that a test can tell that a run changed
// nothing at all, or exactly what it changed.
#ifndef VANDREL_TESTS_SUPPORT_TREE_SNAPSHOT_H_
#define VANDREL_TESTS_SUPPORT_TREE_SNAPSHOT_H_

#include <filesystem>
#include <map>
#include <string>

namespace vandrel::testing {

// Each entry below `root`, by its path relative to `root` ("/" between
// folders on every system): its kind, mode bits, owner and content (or
// link target); on Windows its attributes and content. Links are never
// followed, loops of them included; a folder that cannot be read has no
// entries.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_SUPPORT_TREE_SNAPSHOT_H_

// Files of the formats around the family, generated for tests: for each
// neighbour the converter refuses, a small file that passes the test the
// players make for that format, and what its reason is to call it.
#ifndef VANDREL_TOOLS_NEIGHBOUR_FILES_H_
#define VANDREL_TOOLS_NEIGHBOUR_FILES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "module_builder.h"

namespace vandrel::tools {

struct NeighbourFile {
  std::string what;         // the format as the refusal names it
  std::string hint;         // the refusal's advice after the name
  std::string player_type;  // the format as libxmp names it; empty when it reads none
  Bytes bytes;
  // The bytes that sign the format and where, for formats that have them.
  std::string signature;
  std::size_t signature_at = 0;
};

std::vector<NeighbourFile> neighbour_files();

// For each format farther from the family that the converter names when the
// family's rules refuse a file (other trackers' modules, packed files and
// archives), a small file that carries its signature, or passes its test.
std::vector<NeighbourFile> other_format_files();

}  // namespace vandrel::tools

#endif  // VANDREL_TOOLS_NEIGHBOUR_FILES_H_

// Writes the end-to-end benchmark's module: tag "32CH", 256 patterns (a
// 2 MiB grid) of realistic cells, then 1 MiB of sample data.
// Usage: make_bench_module OUTPUT
#include <cstring>
#include <vector>

#include "bench_cells.h"
#include "module_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  constexpr std::size_t kHeader = 1084, kGrid = 256 * 64 * 32 * 4, kSamples = 1 << 20;
  std::vector<std::uint8_t> bytes(kHeader + kGrid + kSamples, 0);
  bytes[950] = 127;  // song length (unused by the converter)
  for (int i = 0; i < 128; ++i) bytes[952 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 2 + 1);
  std::memcpy(bytes.data() + 1080, "32CH", 4);
  vandrel::bench::fill_cells(std::span(bytes).subspan(kHeader, kGrid), vandrel::bench::Cells::Realistic);
  for (std::size_t i = kHeader + kGrid; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  return vandrel::tools::write_bytes(argv[1], bytes) ? 0 : 1;
}

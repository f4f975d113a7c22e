// Writes the end-to-end benchmark's module: tag "32CH", 256 patterns (a
// 2 MiB grid) of realistic cells, then 1 MiB of sample data.
// Usage: make_bench_module OUTPUT
#include <cstring>
#include <vector>

#include "bench_cells.h"
#include "module/module_header.h"
#include "module_builder.h"

int main(int argc, char** argv) {
  using namespace vandrel;
  if (argc != 2) return 1;
  constexpr std::size_t kHeader = pattern_data_at(kTaggedInstruments);
  constexpr std::size_t kGrid = 256 * 64 * 32 * 4, kSamples = 1 << 20;
  std::vector<std::uint8_t> bytes(kHeader + kGrid + kSamples, 0);
  bytes[song_length_at(kTaggedInstruments)] = 127;  // unused by the converter
  for (std::size_t i = 0; i < kOrderTableLength; ++i) {
    bytes[order_table_at(kTaggedInstruments) + i] = static_cast<std::uint8_t>(i * 2 + 1);
  }
  std::memcpy(bytes.data() + kTagOffset, "32CH", kTagSize);
  vandrel::bench::fill_cells(std::span(bytes).subspan(kHeader, kGrid),
                             vandrel::bench::Cells::Realistic);
  for (std::size_t i = kHeader + kGrid; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 31);
  return vandrel::tools::write_bytes(argv[1], bytes) ? 0 : 1;
}

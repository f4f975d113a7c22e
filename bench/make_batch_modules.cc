// Writes the batch benchmark's folder: COUNT modules of the sizes a
// collection holds (mostly four channels, some six to sixteen; 8..64
// patterns; 10 KiB to 130 KiB of sample data: 126 KB on average, as the
// modules of Debian's game data packages), with realistic cells.
// Usage: make_batch_modules DIRECTORY COUNT
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_cells.h"
#include "module_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const int count = std::atoi(argv[2]);
  std::mt19937 random(3);
  const int channel_counts[] = {4, 4, 4, 4, 4, 4, 6, 8, 8, 16};
  for (int m = 0; m < count; ++m) {
    const int channels = channel_counts[random() % std::size(channel_counts)];
    const int patterns = 8 + static_cast<int>(random() % 57);
    const std::size_t samples = 10 * 1024 + random() % (120 * 1024);
    constexpr std::size_t kHeader = 1084;
    const std::size_t grid =
        static_cast<std::size_t>(patterns) * 64 * static_cast<std::size_t>(channels) * 4;
    std::vector<std::uint8_t> bytes(kHeader + grid + samples, 0);
    bytes[950] = static_cast<std::uint8_t>(patterns);  // song length
    for (int i = 0; i < patterns; ++i)
      bytes[952 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::string tag = channels == 4   ? "M.K."
                            : channels < 10 ? std::to_string(channels) + "CHN"
                                            : std::to_string(channels) + "CH";
    std::memcpy(bytes.data() + 1080, tag.data(), 4);
    vandrel::bench::fill_cells(std::span(bytes).subspan(kHeader, grid),
                               vandrel::bench::Cells::Realistic);
    for (std::size_t i = kHeader + grid; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(random());
    char name[32];
    std::snprintf(name, sizeof name, "/module%04d.mod", m);
    if (!vandrel::tools::write_bytes(argv[1] + std::string(name), bytes)) return 1;
  }
  return 0;
}

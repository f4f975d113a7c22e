// Writes the bundled example module: four synthesized waveforms and a short
// four-channel tune of two patterns, so the project ships no foreign files.
// Usage: make_demo_module OUTPUT
#include <cmath>
#include <cstdio>
#include <numbers>

#include "module_builder.h"

namespace {

using vandrel::tools::Bytes;
using vandrel::tools::ModuleBuilder;
using vandrel::tools::Note;
using vandrel::tools::Sample;

// Amiga periods of the notes used, octave 2 and 3.
constexpr int C2 = 428, D2 = 381, E2 = 339, F2 = 320, G2 = 285, A2 = 254;
constexpr int C3 = 214, E3 = 170, G3 = 143;
constexpr int C1 = 856, F1 = 640, G1 = 570, A1 = 508;

std::uint8_t pcm(double value) {
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(value * 100.0)));
}

Bytes looped_wave(int length, double (*shape)(double)) {
  Bytes data;
  for (int i = 0; i < length; ++i) data.push_back(pcm(shape(double(i) / length)));
  return data;
}

double square(double phase) { return phase < 0.5 ? 1.0 : -1.0; }
double saw(double phase) { return 1.0 - 2.0 * phase; }
double triangle(double phase) { return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; }

// A decaying noise burst from a fixed linear congruential sequence.
Bytes noise_burst(int length) {
  Bytes data;
  std::uint32_t state = 12345;
  for (int i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    const double white = double((state >> 16) & 0xFF) / 127.5 - 1.0;
    data.push_back(pcm(white * std::exp(-6.0 * i / length)));
  }
  return data;
}

ModuleBuilder demo() {
  ModuleBuilder module;
  module.tag("M.K.").channels(4).title("vandrel demo").song({0, 1, 0, 1});
  module.sample(1, {"square lead", looped_wave(32, square), 40, 0, 0, 32});
  module.sample(2, {"saw bass", looped_wave(64, saw), 48, 0, 0, 64});
  module.sample(3, {"triangle pad", looped_wave(32, triangle), 36, 0, 0, 32});
  module.sample(4, {"noise drum", noise_burst(2000), 56, 0, 0, 0});

  const int bass[2][4] = {{C1, F1, G1, C1}, {A1, F1, G1, G1}};
  const int lead[2][8] = {{C2, E2, G2, E2, F2, A2, G2, E2}, {A2, G2, F2, E2, D2, E2, C2, C2}};
  const int pad[2][4] = {{C3, E3, G3, E3}, {C3, E3, G3, C3}};
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int step = 0; step < 4; ++step) {
      module.cell(pattern, step * 16, 0, {2, bass[pattern][step], 0, 0});
      module.cell(pattern, step * 16 + 8, 0, {0, bass[pattern][step], 0xC, 0x20});
      module.cell(pattern, step * 16, 2, {3, pad[pattern][step], 0, 0});
    }
    for (int step = 0; step < 8; ++step) {
      // Notes after the first of each half name no sample: they play the
      // channel's last one.
      const int sample = step % 4 == 0 ? 1 : 0;
      module.cell(pattern, step * 8, 1, {sample, lead[pattern][step], 0, 0});
    }
    for (int row = 0; row < 64; row += 4) {
      module.cell(pattern, row, 3, {4, row % 16 == 0 ? C2 : C3, 0xC, row % 8 == 0 ? 0x40 : 0x18});
    }
  }
  module.cell(0, 0, 3, {4, C2, 0xF, 6});  // speed 6
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_demo_module OUTPUT\n", stdout);
    return 1;
  }
  return vandrel::tools::write_bytes(argv[1], demo().build()) ? 0 : 1;
}

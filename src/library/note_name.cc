// The period table of finetune 0 over five octaves: the classic C-1..B-3
// and one octave either side, as trackers extend it.
#include "library/note_name.h"

#include <array>
#include <cstddef>

namespace vandrel {
namespace {

constexpr std::array<int, 60> kPeriods = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907,  // C-0..B-0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  // C-1..B-1
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  // C-2..B-2
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  // C-3..B-3
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,   // C-4..B-4
};

constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                "F#", "G-", "G#", "A-", "A#", "B-"};

// The index of the entry nearest to `period`, which lies within the table.
// Entries fall as the index rises; between entries `longer` and `shorter`
// the period takes the shorter one (the higher note) unless it is nearer
// to the longer.
std::size_t nearest_entry(int period) {
  std::size_t index = 0;
  while (kPeriods[index] > period) ++index;  // the first entry not above the period
  if (index > 0 && kPeriods[index - 1] - period < period - kPeriods[index]) --index;
  return index;
}

}  // namespace

std::string note_name(int period) {
  if (period < kPeriods.back() || period > kPeriods.front()) return {};
  const std::size_t index = nearest_entry(period);
  return kNames[index % 12] + std::to_string(index / 12);
}

}  // namespace vandrel

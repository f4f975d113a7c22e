// The period table of finetune 0 over five octaves, as the module players
// read periods when they load a module: the classic C-1..B-3 and an octave
// either side, each the one beside it doubled or halved. The table's
// neighbours at both ends are there only to bound its reach.
#include "library/note_name.h"

#include <array>
#include <cstddef>

namespace vandrel {
namespace {

constexpr std::size_t kFirstNote = 1;  // after the neighbour above C-0
constexpr std::array<int, 62> kPeriods = {
    1812,                                                                  // B of the octave above
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907,  // C-0..B-0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  // C-1..B-1
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  // C-2..B-2
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  // C-3..B-3
    107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56,   // C-4..B-4
    53,                                                                    // C of the octave below
};

constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                "F#", "G-", "G#", "A-", "A#", "B-"};

// REQUIRES: kPeriods.back() <= period <= kPeriods.front()
// The index of the entry nearest to `period`. Entries fall as the index
// rises; between a longer and a shorter entry the period takes the shorter
// one (the higher note) unless it is nearer to the longer.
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
  if (index < kFirstNote || index >= kPeriods.size() - 1) return {};
  const std::size_t note = index - kFirstNote;
  return kNames[note % 12] + std::to_string(note / 12);
}

}  // namespace vandrel

// The period table of the note cells' players at finetune 0: seven octaves
// of twelve notes, from period 3424 (two octaves below C-1) to 28 (B-5),
// with C-1 = 856 and B-3 = 113 as trackers name them. Players load a
// period into the nearest note of this table before they play it.
#ifndef VANDREL_MODULE_PERIOD_TABLE_H_
#define VANDREL_MODULE_PERIOD_TABLE_H_

#include <array>
#include <cstdint>

namespace vandrel {

inline constexpr int kTableNotes = 84;

// Note i of the table; a higher note has a shorter period. The lowest
// octave's B is 1812 (not 1814), as the players have it.
inline constexpr std::array<std::int32_t, kTableNotes> kPeriodTable = {
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616,
    1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  907,  856,  808,  762,  720,
    678,  640,  604,  570,  538,  508,  480,  453,  428,  404,  381,  360,  339,  320,
    302,  285,  269,  254,  240,  226,  214,  202,  190,  180,  170,  160,  151,  143,
    135,  127,  120,  113,  107,  101,  95,   90,   85,   80,   75,   71,   67,   63,
    60,   56,   53,   50,   47,   45,   42,   40,   37,   35,   33,   31,   30,   28};

// Notes that the players' limits name.
inline constexpr int kNoteB0 = 23;  // period 907
inline constexpr int kNoteC1 = 24;  // period 856
inline constexpr int kNoteB3 = 59;  // period 113

// REQUIRES: 0 <= note < kTableNotes
constexpr std::int32_t table_period(int note) {
  return kPeriodTable[static_cast<std::size_t>(note)];
}

// REQUIRES: 1 <= period <= 4095
// The note a period is loaded as: the table note nearest in period, the
// higher note when the period lies exactly halfway; the table's first or
// last note for a period beyond it. This is how libopenmpt loads a period.
int nearest_note(std::int32_t period);

// REQUIRES: 1 <= period <= 4095
// The note nearest in pitch on an equal-tempered scale through C-1 = 856
// (so 856 * 2^(-n/12) for note 24 + n), which may lie beyond the table.
// This is how libxmp loads a period.
int equal_tempered_note(std::int32_t period);

// True when the period is one of the table's.
bool on_table(std::int32_t period);

// The period of any note, also beyond the table: the table's note in the
// same place of the nearest octave inside it, doubled for each octave below
// and halved (rounded) for each octave above. Names what a note that left
// the table would have needed.
std::int32_t period_of_any_note(int note);

}  // namespace vandrel

#endif  // VANDREL_MODULE_PERIOD_TABLE_H_

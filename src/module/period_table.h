// The note table that module players round every stored period to when they
// load a module: finetune 0, six octaves from C-0 (1712) to B-5 (28). A
// period on it plays as stored; any other plays as its nearest entry.
#ifndef VANDREL_MODULE_PERIOD_TABLE_H_
#define VANDREL_MODULE_PERIOD_TABLE_H_

#include <array>

namespace vandrel {

// Falling periods: entry 0 is C-0, each next entry a semitone higher.
inline constexpr std::array<int, 72> kPeriodTable = {
    1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907,  // octave 0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453,  // octave 1
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226,  // octave 2
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113,  // octave 3
    107,  101,  95,   90,   85,   80,   75,   71,   67,   63,   60,  56,   // octave 4
    53,   50,   47,   45,   42,   40,   37,   35,   33,   31,   30,  28};  // octave 5

// True when `period` is one of the table's entries.
bool on_period_table(int period);

}  // namespace vandrel

#endif  // VANDREL_MODULE_PERIOD_TABLE_H_

// Note names of periods, read on the period table of finetune 0 as module
// players read a period when they load a module.
#ifndef VANDREL_LIBRARY_NOTE_NAME_H_
#define VANDREL_LIBRARY_NOTE_NAME_H_

#include <string>

namespace vandrel {

// REQUIRES: 0 <= period <= 4095
// "C-0".."B-4" for a period nearest to one of the table's entries (a period
// halfway between two entries takes the higher note); empty for period 0
// and for periods nearer to the octaves beyond.
std::string note_name(int period);

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_NOTE_NAME_H_

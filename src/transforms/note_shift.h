// How far a sample's notes move when the notes method retunes it: the shift
// rate / base_freq in eighths of a semitone, the steps of a sample's
// finetune, split into whole notes on the period table and a finetune.
#ifndef VANDREL_TRANSFORMS_NOTE_SHIFT_H_
#define VANDREL_TRANSFORMS_NOTE_SHIFT_H_

#include <cstdint>

namespace vandrel {

// Finetune steps per semitone, and the finetune range a module stores.
inline constexpr int kFinetuneSteps = 8;
inline constexpr int kLowestFinetune = -8;
inline constexpr int kHighestFinetune = 7;

// REQUIRES: 500 <= rate <= 50000, 8000 <= base_freq <= 9000
// The integer nearest to 96 * log2(rate / base_freq), -400..254. No rate and
// base_freq of those ranges come within 10^-9 of halfway between two
// integers (the closest, 22,631 Hz against 8,694, is 5.5 * 10^-8 away; the
// exhaustive test checks it), so any floating-point evaluation accurate to
// far less than that, the native and the WebAssembly one alike, rounds the
// same.
int shift_eighths(std::int32_t rate, std::int32_t base_freq);

// REQUIRES: as for shift_eighths
// The exact shift, 1200 * log2(rate / base_freq) cents; positive is up.
double shift_cents(std::int32_t rate, std::int32_t base_freq);

// A shift as whole notes on the table and the sample's new finetune.
struct NoteShift {
  int semitones = 0;  // k: how many table notes each note moves up
  int finetune = 0;   // f: the sample's finetune afterwards
};

// REQUIRES: -8 <= finetune <= 7
// t = finetune + eighths is split into k = floor((t + 4) / 8) semitones and
// the finetune f = t - 8k, which lies in -4..3.
NoteShift split_with_finetune(int finetune, int eighths);

// For modules whose players read no finetune (15 instruments): the nearest
// whole number of semitones, halves upward, floor((eighths + 4) / 8).
int whole_semitones(int eighths);

// What a move by `semitones` and a finetune change from `finetune_before` to
// `finetune_after` leaves of the exact shift, in cents: positive when the
// notes play sharp of the intended pitch. At most 6.25 cents away when the
// finetune is set, at most 50 + 6.25 when it is not.
double residual_cents(std::int32_t rate, std::int32_t base_freq, int semitones, int finetune_before,
                      int finetune_after);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_NOTE_SHIFT_H_

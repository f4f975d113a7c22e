// What a module holds, as a user needs to know it before writing an orders
// list or keeping it in a collection: the title, the song, the instrument
// records, which notes each sample plays and where, whether the file's
// length matches its header, warnings, and the module's health problems.
#ifndef VANDREL_ANALYSIS_MODULE_INFO_H_
#define VANDREL_ANALYSIS_MODULE_INFO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "module/instrument_record.h"
#include "analysis/module_health.h"
#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

// The period range of the classic three octaves that every player handles.
inline constexpr int kClassicLowestPeriod = 113;
inline constexpr int kClassicHighestPeriod = 856;

// The notes that play one sample number, found by the same last-sample rule
// that retuning uses.
struct SampleUse {
  std::uint32_t notes = 0;  // the stored cells with a note
  // Those notes once for each played order that names their pattern: what
  // the song plays when it runs through its orders, jumps and breaks not
  // followed.
  std::uint32_t notes_played = 0;
  int lowest_period = 0;  // of the stored notes; 0 when there are none
  int highest_period = 0;
  std::uint32_t channel_mask = 0;           // bit k: plays in channel k, counted from 0
  std::uint32_t notes_outside_classic = 0;  // periods outside 113..856
  std::uint32_t off_table_notes = 0;        // periods not on the note table
  std::uint32_t naming_cells = 0;           // cells that name this number, with a note or not
};

struct ModuleInfo {
  std::string title;                          // the title's bytes without their padding
  int song_length = 0;                        // the song-length byte as stored
  std::vector<int> orders;                    // the patterns the first song_length orders name
  std::vector<int> unplayed_patterns;         // stored patterns no played order names
  std::vector<InstrumentRecord> instruments;  // record 1 first
  // By the sample number a note plays (0..255); entry 0 counts the notes
  // of channels that have named no sample yet.
  std::array<SampleUse, 256> samples{};
  // The file as the header announces it.
  std::size_t header_bytes = 0;  // up to the pattern data
  std::size_t pattern_bytes = 0;
  std::size_t sample_bytes = 0;    // the records' lengths together
  std::size_t trailing_bytes = 0;  // after the announced sample data
  std::size_t missing_bytes = 0;   // of the announced sample data
  std::vector<std::string> warnings;
  std::vector<HealthProblem> health;
};

// "sample 2: 3 of its 8 notes outside the periods 113..856 (lowest 100,
// highest 900)", for a sample with such notes.
std::string outside_classic_text(int number, const SampleUse& use);

// REQUIRES: image_holds_grid(image, layout)
ModuleInfo analyse_module(const ModuleImage& image, const ModuleLayout& layout);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_MODULE_INFO_H_

// What libopenmpt (0.6) plays when it loads a module file of the
// four-byte-cell family, as its loaders decide it from the file's bytes:
// the channels, the song's cells, each sample's bytes and loop, the order
// it restarts at and the ways of playing it chooses from the tag, the
// records, the patterns and the file's size. Two files with loadings that
// openmpt_difference finds alike play alike there; a repair is made by
// default only when it keeps the loading.
#ifndef VANDREL_REPAIR_OPENMPT_LOADING_H_
#define VANDREL_REPAIR_OPENMPT_LOADING_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vandrel {

// One sample as libopenmpt plays it.
struct OpenmptSample {
  // The bytes it plays: as many as the record says, or to the loop's end
  // where it lengthens the sample, zeros where the file ends first.
  std::vector<std::uint8_t> data;
  // The loop, in bytes; both 0 when the sample does not loop.
  std::size_t loop_start = 0;
  std::size_t loop_end = 0;
  int finetune = 0;  // as the record holds it
  int volume = 0;    // 0..64

  bool operator==(const OpenmptSample&) const = default;
};

// The ways of playing that the loader chooses for the whole file.
struct OpenmptModes {
  // ProTracker mode with the Amiga's period limits: an M.K., M!K! or PATT
  // module whose scanned cells hold only notes of C-1..B-3, and no record
  // with sample data and a loop length of 0.
  bool protracker = false;
  bool amiga_resampler = false;  // the Amiga's filter and resampling
  bool ignore_panning = false;   // 8xx and E8x taken for sync marks
  bool one_shot_loops = false;   // a loop starts only once the sample has played
  bool sample_swap = false;      // a sample named without a note replaces the playing one
  bool tremolo_ramp = false;     // the ramp waveform of FastTracker's tremolo
  bool vblank = false;           // the tag asks for VBlank timing (Startrekker)
  // An M.K. module with tempo commands below 100 and no row that sets both
  // speed and tempo: libopenmpt times it by VBlank when it plays for 8
  // minutes or more.
  bool may_take_vblank = false;
  bool breaks_to_row_zero = false;      // taken for NoiseTracker: Dxx breaks to row 0
  bool seven_bit_panning = false;       // 8xx of 00..80 doubled
  bool startrekker_effects = false;     // no Exy, speed capped at 31
  bool noisetracker_finetunes = false;  // M&K! and FEST finetunes
  bool delta_samples = false;           // the Inconexia demo's tags
  int tempo = 0;                        // a 15-instrument module's tempo byte as used

  bool operator==(const OpenmptModes&) const = default;
};

// Which of libopenmpt's loaders reads the file.
enum class OpenmptReader {
  kNone,      // neither of the two: libopenmpt plays no module from it here
  kTagged,    // 31 instruments, the tag at byte 1080
  kUntagged,  // 15 instruments (Soundtracker)
};

struct OpenmptLoading {
  OpenmptReader reader = OpenmptReader::kNone;
  int channels = 0;
  // The loaded patterns, each 64 rows of `channels` cells, every cell as
  // the loader decodes it (note, sample number, effect and parameter).
  std::vector<std::vector<std::uint32_t>> patterns;
  // The song: each played order's pattern, or a value no pattern has.
  std::vector<int> orders;
  int restart = 0;  // the order the song restarts at
  OpenmptModes modes;
  std::vector<OpenmptSample> samples;  // record 1 first
  // A 15-instrument module's patterns and records as libopenmpt reads them
  // to guess which Soundtracker wrote it: each stored pattern's effects and
  // whether the song plays it, each record's size class.
  std::vector<std::uint32_t> version_clues;
  // Some record's data is ADPCM-packed (ModPlug's "ADPCM" mark), which is
  // not modelled here: such a loading tells nothing.
  bool adpcm = false;

  // The cells the tagged loader looks at for notes outside C-1..B-3, for
  // what a reason says.
  std::size_t scanned_cells = 0;
};

// The loading of the module file `file` (a module file, not a container).
OpenmptLoading load_as_openmpt(std::span<const std::uint8_t> file);

// Where two loadings differ, in the order these are compared.
enum class OpenmptAspect {
  kReader,  // another loader, or none
  kChannels,
  kModes,
  kRestart,
  kSong,          // the played orders' cells
  kSample,        // `sample`'s bytes or loop
  kVersionClues,  // what the Soundtracker guess reads
  kUnmodelled,    // ADPCM samples: the loading tells nothing
};

struct OpenmptDifference {
  OpenmptAspect aspect = OpenmptAspect::kReader;
  int sample = 0;  // for kSample, counted from 1
};

// The first way in which libopenmpt would play the two loadings otherwise,
// or nothing when it plays them alike. Unplayed patterns and the pattern
// count do not count; the cells of the played orders do.
std::optional<OpenmptDifference> openmpt_difference(const OpenmptLoading& a,
                                                    const OpenmptLoading& b);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_OPENMPT_LOADING_H_

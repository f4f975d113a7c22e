// What a run found that its user should know, as data: what it is about,
// where it lies, its kind and the values the words are made of. The words
// themselves are made at the edge (report/run_text.h), never here.
#ifndef VANDREL_FINDINGS_FINDING_H_
#define VANDREL_FINDINGS_FINDING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vandrel {

// What a finding is about.
enum class Subject {
  kModule,  // the module being converted
  kList,    // the conversion orders list, whatever module it is applied to
  kOutput,  // what is written
};

// A cell of the grid, as stored in the source: its pattern (in the order
// patterns are stored), row and channel, each counted from 0.
struct CellPlace {
  std::size_t pattern = 0;
  int row = 0;
  int channel = 0;

  bool operator==(const CellPlace&) const = default;
};

// The module lies inside a ProTracker 3.6 IFF file, whose PTDT chunk holds
// it from `module_offset`.
struct InContainer {
  std::size_t module_offset = 0;

  bool operator==(const InContainer&) const = default;
};

// The order table names patterns first..last only past the song's end and
// the file has no room for them, so they are taken as not stored.
struct HiddenPatterns {
  int first = 0;
  int last = 0;

  bool operator==(const HiddenPatterns&) const = default;
};

// Notes of a sample that retuning clamped at a limit. `raised_to` and
// `lowered_to` are the periods those notes got: the limits themselves, or
// the notes method's nearest table notes within them.
struct ClampedNotes {
  int sample = 0;
  std::uint32_t raised = 0;   // raised to min_per
  std::uint32_t lowered = 0;  // lowered to max_per
  std::int32_t min_per = 0, raised_to = 0;
  std::int32_t max_per = 0, lowered_to = 0;
  CellPlace first;                 // the first clamped note in storage order
  std::int32_t first_period = 0;   // its period before retuning
  std::int32_t first_retuned = 0;  // what retuning gave it before clamping

  bool operator==(const ClampedNotes&) const = default;
};

// The periods method gave `off_table` of a sample's `notes` notes periods
// between table notes, which players that load periods as table notes play
// up to `worst_cents` off.
struct PeriodsBetweenNotes {
  int sample = 0;
  std::uint32_t off_table = 0;
  std::uint32_t notes = 0;
  double worst_cents = 0;

  bool operator==(const PeriodsBetweenNotes&) const = default;
};

// A module of 15 instruments has no finetune, so the notes method moved the
// sample's notes by whole semitones, `residual_cents` off its rate.
struct WholeSemitonesOnly {
  int sample = 0;
  int semitones = 0;  // negative: down
  double residual_cents = 0;
  std::int32_t rate = 0;

  bool operator==(const WholeSemitonesOnly&) const = default;
};

// libopenmpt plays `notes` notes at B-3 flat: the module keeps its limits
// and finetune `finetune` takes B-3 below period 113.
struct FlatAtB3 {
  int sample = 0;
  std::uint32_t notes = 0;
  int finetune = 0;

  bool operator==(const FlatAtB3&) const = default;
};

// libxmp plays `notes` notes at B-0 as C-1, keeping the module within
// C-1..B-3.
struct B0AsC1 {
  int sample = 0;
  std::uint32_t notes = 0;

  bool operator==(const B0AsC1&) const = default;
};

// `notes` notes had periods between two table notes that libopenmpt and
// libxmp load as different notes, and moved from the note libopenmpt loads.
struct DisputedNotes {
  int sample = 0;
  std::uint32_t notes = 0;
  CellPlace first;
  std::int32_t first_period = 0;

  bool operator==(const DisputedNotes&) const = default;
};

// What the orders list reader says about one line of the list (0: the list
// as a whole): what it passes over or reads otherwise than it looks, each
// thing once, in the order it was said.
struct ListLineNotes {
  std::uint32_t line = 0;
  std::vector<std::string> texts;

  bool operator==(const ListLineNotes&) const = default;
};

// A note that names no sample, which the song plays with `song_sample`
// where storage order gives `stored_sample` (0: none named before it).
struct SongSamplePlace {
  CellPlace place;
  int song_sample = 0;
  int stored_sample = 0;

  bool operator==(const SongSamplePlace&) const = default;
};

// Notes that name no sample and that the song plays otherwise than storage
// order has them, which retuning follows unless sample_order=song. Samples
// count as other only when their rates differ. Of each count the first
// places in storage order are named, at most kPlacesNamed.
struct SampleOrderNotes {
  static constexpr std::size_t kPlacesNamed = 3;

  bool by_song = false;  // sample_order=song: retuned by the song's samples
  // Played with one sample, another than storage order gives.
  std::uint32_t differing = 0;
  std::array<SongSamplePlace, kPlacesNamed> places{};
  // Played with two samples, and never played, of a sample that retuning
  // moves: both keep storage order's sample.
  std::uint32_t several = 0;
  std::array<CellPlace, kPlacesNamed> several_places{};
  std::uint32_t unplayed = 0;
  std::array<CellPlace, kPlacesNamed> unplayed_places{};

  bool operator==(const SampleOrderNotes&) const = default;
};

// The conversion changed no byte: the output is a copy of the source.
struct UnchangedCopy {
  bool operator==(const UnchangedCopy&) const = default;
};

// A kind of health problem (analysis/module_health.h) that the source has
// and the output carries: its name, the health report's words of the
// source's first problem of the kind, and how many it has.
struct CarriedDamage {
  std::string kind;
  std::string first;
  std::size_t count = 0;

  bool operator==(const CarriedDamage&) const = default;
};

// Rows whose global effects (Fxx, Bxx, Dxx, E6x, EEx), which players apply
// in channel order, the remap puts in another order; the first rows with
// their effects before and after, each as its command and parameter (0xCPP,
// 0xE6x as 0xE6x).
struct GlobalEffectsReordered {
  static constexpr std::size_t kRowsNamed = 3;
  static constexpr std::size_t kMostEffects = 32;  // one a channel

  struct Row {
    std::size_t pattern = 0;
    int row = 0;
    std::size_t effects = 0;  // of `before`, and of `after`
    std::array<int, kMostEffects> before{}, after{};

    bool operator==(const Row&) const = default;
  };
  std::uint32_t rows = 0;
  std::array<Row, kRowsNamed> first{};

  bool operator==(const GlobalEffectsReordered&) const = default;
};

// How libopenmpt reads a module tagged M.K. or M!K!.
enum class OpenmptReading {
  kProTrackerLimits,  // within ProTracker's limits: its notes all in C-1..B-3, no loop of 0
  kScreamTracker,     // a Scream Tracker module: M.K., restart byte 127, notes outside C-1..B-3
  kGeneric,           // a generic ProTracker-compatible module
};

// A player takes the output for another tracker's module than the source,
// and plays it otherwise: libxmp's names for the two (its module types), or
// libopenmpt's readings.
struct TrackerChanged {
  bool libopenmpt = false;  // else libxmp
  std::string source, output;
  OpenmptReading openmpt_source = OpenmptReading::kGeneric;
  OpenmptReading openmpt_output = OpenmptReading::kGeneric;
  // min_per=108 and max_per=907 keep every retuned period where libxmp
  // reads the source's tracker.
  bool limits_keep_it = false;

  bool operator==(const TrackerChanged&) const = default;
};

// More notes about the list than are shown.
struct ListNotesNotShown {
  std::size_t count = 0;

  bool operator==(const ListNotesNotShown&) const = default;
};

// Source channels (from 0) that the remap leaves out, and those that it
// copies into several output channels, with how many take each.
struct RemapFates {
  std::vector<int> dropped;
  struct Duplicated {
    int channel = 0;
    int takers = 0;

    bool operator==(const Duplicated&) const = default;
  };
  std::vector<Duplicated> duplicated;

  bool operator==(const RemapFates&) const = default;
};

// A collection's module changed after an earlier run converted (or
// repaired) it, so it is converted again.
struct ChangedSinceConverted {
  bool repair = false;  // the runs repair the modules

  bool operator==(const ChangedSinceConverted&) const = default;
};

// The output that an earlier run wrote for a collection's module was
// changed or removed since, so the module is converted (or repaired) again.
struct OutputChangedSinceWritten {
  std::string output;   // as the run names it
  bool repair = false;  // the runs repair the modules

  bool operator==(const OutputChangedSinceWritten&) const = default;
};

// Modules of a collection that hold what an earlier run in place with the
// same list (or repair) wrote to them, as the record in the user's state
// folder says, so they are not converted again.
struct ConvertedInPlaceBefore {
  std::size_t modules = 0;
  std::string record;   // the folder of the records
  bool repair = false;  // the runs repair the modules

  bool operator==(const ConvertedInPlaceBefore&) const = default;
};

// The record of what runs in place wrote cannot be kept, so a run with
// another journal may convert (or repair) these modules again.
struct NoConversionRecord {
  std::string reason;   // why, naming the state folder
  bool repair = false;  // the run repairs the modules

  bool operator==(const NoConversionRecord&) const = default;
};

// One finding: its kind is the alternative it holds.
using FindingValues =
    std::variant<InContainer, HiddenPatterns, ClampedNotes, PeriodsBetweenNotes, WholeSemitonesOnly,
                 FlatAtB3, B0AsC1, DisputedNotes, SampleOrderNotes, UnchangedCopy, CarriedDamage,
                 GlobalEffectsReordered, TrackerChanged, ListLineNotes, ListNotesNotShown,
                 RemapFates, ChangedSinceConverted, OutputChangedSinceWritten,
                 ConvertedInPlaceBefore, NoConversionRecord>;

struct Finding {
  Subject subject = Subject::kModule;
  FindingValues values;

  bool operator==(const Finding&) const = default;
};

// The kind's name, one word for programs to sort findings by:
// "clamped_notes", "periods_between_notes", ...
std::string_view finding_kind(const Finding& finding);

// The findings of one step, in the order it made them.
using Findings = std::vector<Finding>;

// Finding{subject, values}.
template <typename Values>
Finding finding_about(Subject subject, Values values) {
  return Finding{subject, FindingValues(std::move(values))};
}

}  // namespace vandrel

#endif  // VANDREL_FINDINGS_FINDING_H_

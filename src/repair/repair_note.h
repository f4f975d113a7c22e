// What a repair did, or left undone and why, as data: the kind, the place,
// the values before and after, what libopenmpt would play otherwise. The
// words are made at the edge (report/repair_text.h).
#ifndef VANDREL_REPAIR_REPAIR_NOTE_H_
#define VANDREL_REPAIR_REPAIR_NOTE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "findings/finding.h"
#include "module/format_tag.h"
#include "repair/openmpt_loading.h"
#include "repair/repair_kind.h"

namespace vandrel {

// What a repair changes or looks at.
struct RepairPlace {
  enum class Part { kSample, kPattern, kCell, kRestartByte, kTag, kOrderTable, kFileEnd };
  Part part = Part::kSample;
  int number = 0;  // kSample: from 1; kPattern: from 0
  CellPlace cell;  // kCell

  bool operator==(const RepairPlace&) const = default;
};

// A sample's missing data added as zeros: `present` of its `length` bytes
// were in the file.
struct SampleCompleted {
  std::size_t present = 0;
  std::size_t length = 0;
};

// A record's loop, in bytes as the record counts them; a length of 2 or
// less is no loop.
struct RecordLoop {
  std::size_t start = 0;
  std::size_t length = 0;

  bool operator==(const RecordLoop&) const = default;
};

struct LoopMoved {
  RecordLoop before, after;
};

// The restart byte set.
struct RestartSet {
  int before = 0;
  int after = 0;
};

struct TagSet {
  FormatTag before{}, after{};
};

// A sample's `count` periods moved to the notes of the period table; the
// first in storage order at `first`.
struct PeriodsMoved {
  std::uint32_t count = 0;
  CellPlace first;
  int first_before = 0;
  int first_after = 0;
};

// `count` bytes removed from `offset` on, after the sample data.
struct BytesRemoved {
  std::size_t offset = 0;
  std::size_t count = 0;
};

// A pattern no played order names, removed.
struct PatternRemoved {};

// A pattern that stores the same cells as pattern `into`, removed; its
// orders play that pattern.
struct PatternMerged {
  int into = 0;
};

// `entries` entries of the order table renumbered for the patterns left.
struct OrdersRenumbered {
  int entries = 0;
};

using RepairChange = std::variant<SampleCompleted, LoopMoved, RestartSet, TagSet, PeriodsMoved,
                                  BytesRemoved, PatternRemoved, PatternMerged, OrdersRenumbered>;

// The ways of playing a loading chooses, one by one, for saying which one
// two loadings differ in.
enum class OpenmptMode {
  kProtracker,
  kAmigaResampler,
  kIgnorePanning,
  kOneShotLoops,
  kSampleSwap,
  kTremoloRamp,
  kVblank,
  kMayTakeVblank,
  kBreaksToRowZero,
  kSevenBitPanning,
  kStartrekkerEffects,
  kNoisetrackerFinetunes,
  kDeltaSamples,
  kTempo,
};

// How libopenmpt would play the output otherwise than the file before it.
struct PlayedOtherwise {
  OpenmptAspect aspect = OpenmptAspect::kReader;
  OpenmptReader reader_before = OpenmptReader::kNone, reader_after = OpenmptReader::kNone;
  int channels_before = 0, channels_after = 0;
  OpenmptMode mode = OpenmptMode::kProtracker;  // kModes: the first that differs
  bool mode_before = false;                     // whether it held before
  std::size_t scanned_cells = 0;                // kModes: what the loader looked at
  int restart_before = 0, restart_after = 0;
  int sample = 0;                                   // kSample, from 1
  std::size_t played_before = 0, played_after = 0;  // the sample's bytes
  std::size_t loop_start_before = 0, loop_end_before = 0;
  std::size_t loop_start_after = 0, loop_end_after = 0;
};

// Why a repair was not made, or, for one made with --also, what sounds
// different.
struct RepairReason {
  enum class Cause {
    kOnlyWhenAsked,    // a kind only --also makes
    kKeepsNoMusic,     // a kind no repair can make without changing the music
    kInContainer,      // the module lies in a ProTracker 3.6 file
    kPeriodIsNoNote,   // `count` cells of period 4095, which libopenmpt reads as no note
    kLoopNotInWords,   // libopenmpt's loop (played.loop_*_before) has no record in words
    kLayoutOtherwise,  // the output would not read as the same module
    kPlayedOtherwise,  // `played` says how
  };
  Cause cause = Cause::kOnlyWhenAsked;
  std::uint32_t count = 0;
  PlayedOtherwise played;
  // Whether --also may make the repair anyway.
  bool may_be_asked() const {
    return cause == Cause::kOnlyWhenAsked || cause == Cause::kLoopNotInWords ||
           cause == Cause::kPlayedOtherwise;
  }
};

struct RepairNote {
  RepairKind kind = RepairKind::kLoopPastEnd;
  RepairPlace place;
  // What was changed; nothing when the repair was not made.
  std::optional<RepairChange> change;
  // Why it was not made; for a repair made with --also, what sounds different.
  std::optional<RepairReason> reason;
};

}  // namespace vandrel

#endif  // VANDREL_REPAIR_REPAIR_NOTE_H_

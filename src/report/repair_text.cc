// The words of each change and reason of a repair. Patterns and rows are
// counted from 0, channels and samples from 1, bytes from 0.
#include "report/repair_text.h"

#include <type_traits>

#include "words/counted_words.h"
#include "words/place_text.h"

namespace vandrel {
namespace {

// Turns the typed records of a repair into English. repair_note_says() is the centre: it words the
// change through change_text(), the reason through reason_text(), or both, and reason_text()
// passes on to played_text() when the cause is a difference in playing. repair_note_text() puts
// kind and place before those words, and print_repair_notes() writes one such line per note to the
// console's error stream. The helpers return fragments that are joined into longer sentences, so
// their grammar must fit the callers' words around them.
std::string text(std::size_t value) { return std::to_string(value); }
std::string text(int value) { return std::to_string(value); }

// A length of 2 bytes, one word, is how a sample record says that it does not loop. The second
// number is one past the loop's last byte: start 100 and length 50 give "loop 100..150".
std::string loop_text(const RecordLoop& loop) {
  if (loop.length <= 2) return "no loop";
  return "loop " + text(loop.start) + ".." + text(loop.start + loop.length);
}

std::string tag_text(const FormatTag& tag) { return std::string(tag.begin(), tag.end()); }

// One generic lambda serves every alternative of the variant, and if constexpr compiles only the
// branch for the type at hand, so each branch may use members that the other types lack.
std::string change_text(const RepairChange& change) {
  return std::visit(
      [](const auto& made) -> std::string {
        using Kind = std::decay_t<decltype(made)>;
        if constexpr (std::is_same_v<Kind, SampleCompleted>) {
          // With 900 bytes present of 1000 this reads "900 of 1000 bytes -> 1000, the 100 missing
          // added as zeros".
          return text(made.present) + " of " + text(made.length) + " bytes -> " +
                 text(made.length) + ", the " + text(made.length - made.present) +
                 " missing added as zeros";
        } else if constexpr (std::is_same_v<Kind, LoopMoved>) {
          return loop_text(made.before) + " -> " + loop_text(made.after);
        } else if constexpr (std::is_same_v<Kind, RestartSet>) {
          return text(made.before) + " -> " + text(made.after);
        } else if constexpr (std::is_same_v<Kind, TagSet>) {
          return tag_text(made.before) + " -> " + tag_text(made.after);
        } else if constexpr (std::is_same_v<Kind, PeriodsMoved>) {
          // However many periods moved, only the first is shown, with its place and its values
          // before and after.
          return counted(made.count, "period", "periods") +
                 " off the note table -> the table notes libopenmpt plays for them (first at " +
                 cell_place_text(made.first) + ": " + text(made.first_before) + " -> " +
                 text(made.first_after) + ")";
        } else if constexpr (std::is_same_v<Kind, BytesRemoved>) {
          return text(made.count) + " bytes after the sample data, from byte " + text(made.offset) +
                 " -> removed";
        } else if constexpr (std::is_same_v<Kind, PatternRemoved>) {
          return "stored, no played order names it -> removed";
        } else if constexpr (std::is_same_v<Kind, PatternMerged>) {
          return "the same cells as pattern " + text(made.into) +
                 " -> removed, its orders play pattern " + text(made.into);
        } else {
          // Reached by the one type left over; a new alternative without a branch of its own stops
          // the build here instead of being worded as a renumbering.
          static_assert(std::is_same_v<Kind, OrdersRenumbered>);
          return counted(static_cast<std::uint64_t>(made.entries), "entry", "entries") +
                 " -> renumbered for the patterns left";
        }
      },
      change);
}

// Gives noun phrases that fit after "in" and "without" in played_text(). The switch has no
// default, so a compiler can warn about an enumerator that is not handled, and kTempo breaks to
// the final return, which gives the function a result on every path.
std::string mode_name(OpenmptMode mode) {
  switch (mode) {
    case OpenmptMode::kProtracker:
      return "ProTracker mode with the Amiga's period limits";
    case OpenmptMode::kAmigaResampler:
      return "the Amiga's resampling and filter";
    case OpenmptMode::kIgnorePanning:
      return "the mode that takes 8xx and E8x for sync marks";
    case OpenmptMode::kOneShotLoops:
      return "ProTracker's one-shot loops";
    case OpenmptMode::kSampleSwap:
      return "ProTracker's sample swaps";
    case OpenmptMode::kTremoloRamp:
      return "FastTracker's ramp-down tremolo";
    case OpenmptMode::kVblank:
      return "VBlank timing";
    case OpenmptMode::kMayTakeVblank:
      return "VBlank timing where the song lasts 8 minutes or more";
    case OpenmptMode::kBreaksToRowZero:
      return "NoiseTracker's pattern breaks to row 0";
    case OpenmptMode::kSevenBitPanning:
      return "7-bit panning";
    case OpenmptMode::kStartrekkerEffects:
      return "Startrekker's effects";
    case OpenmptMode::kNoisetrackerFinetunes:
      return "His Master's NoiseTracker's finetunes";
    case OpenmptMode::kDeltaSamples:
      return "delta-coded samples";
    case OpenmptMode::kTempo:
      break;
  }
  return "the tempo of its header";
}

std::string reader_text(OpenmptReader reader) {
  switch (reader) {
    case OpenmptReader::kTagged:
      return "its 31-instrument loader";
    case OpenmptReader::kUntagged:
      return "its 15-instrument loader";
    case OpenmptReader::kNone:
      break;
  }
  return "neither of its module loaders";
}

// Takes start and end, unlike loop_text(), which works from a start and a length. An end of 0
// means no loop, whatever the start is.
std::string loop_of_text(std::size_t start, std::size_t end) {
  if (end == 0) return "no loop";
  return "a loop over bytes " + text(start) + ".." + text(end);
}

// How libopenmpt plays the module before the repair and after it.
std::string played_text(const PlayedOtherwise& played) {
  // "it" is the repair, so this ending fits only sentences that have already said "before the
  // repair"; the others spell out "after the repair".
  const std::string after = " after it";
  switch (played.aspect) {
    case OpenmptAspect::kReader:
      return "libopenmpt loads the file with " + reader_text(played.reader_before) +
             " before the repair, and with " + reader_text(played.reader_after) + after;
    case OpenmptAspect::kChannels:
      return "libopenmpt reads " + text(played.channels_before) +
             " channels before the repair, and " + text(played.channels_after) + after;
    case OpenmptAspect::kModes: {
      std::string said = "libopenmpt plays it ";
      // The mode is on at one side of the repair and off at the other, so mode_before alone words
      // both halves: when false, "without VBlank timing before the repair, and in it after it".
      said += played.mode_before ? "in " : "without ";
      said += mode_name(played.mode) + " before the repair";
      // The remark explains why the mode was on before the repair, so it is left out when the mode
      // was off then, or when no cells were counted.
      if (played.mode == OpenmptMode::kProtracker && played.mode_before &&
          played.scanned_cells != 0) {
        said += " (the first " + text(played.scanned_cells) +
                " cells it looks at hold no note outside C-1..B-3)";
      }
      return said + ", and " + (played.mode_before ? "without" : "in") + " it" + after;
    }
    case OpenmptAspect::kRestart:
      return "libopenmpt restarts the song at order " + text(played.restart_before) +
             " before the repair, and at order " + text(played.restart_after) + after;
    case OpenmptAspect::kSong:
      return "libopenmpt plays other notes or effects in the song after the repair";
    case OpenmptAspect::kSample:
      // The order of the tests matters: playing past the sample's end is told first, then a
      // changed loop, and other bytes only when neither applies. The comparison also keeps the
      // subtraction from wrapping: 1200 bytes before and 1000 after give 200 bytes into the data
      // that follows.
      if (played.played_before > played.played_after) {
        return "libopenmpt plays sample " + text(played.sample) + " on to byte " +
               text(played.played_before) + ", its loop's end, " +
               text(played.played_before - played.played_after) +
               " bytes into the data after it, before the repair (an M.K. module whose notes "
               "all lie in C-1..B-3), and only its " +
               text(played.played_after) + " bytes" + after;
      }
      if (played.loop_start_before != played.loop_start_after ||
          played.loop_end_before != played.loop_end_after) {
        return "libopenmpt plays sample " + text(played.sample) + " with " +
               loop_of_text(played.loop_start_before, played.loop_end_before) +
               " before the repair, and with " +
               loop_of_text(played.loop_start_after, played.loop_end_after) + after;
      }
      return "libopenmpt plays other bytes for sample " + text(played.sample) + " after the repair";
    case OpenmptAspect::kVersionClues:
      return "libopenmpt guesses which Soundtracker wrote a 15-instrument module from all its "
             "patterns and records, and may guess otherwise after the repair";
    case OpenmptAspect::kUnmodelled:
      break;
  }
  return "the file holds ADPCM-packed samples, whose playing a repair does not model";
}

// Kinds without a case of their own get the final text, which speaks of periods, so a new kind
// that has nothing to do with periods needs its own case.
std::string keeps_no_music_text(RepairKind kind) {
  switch (kind) {
    case RepairKind::kNotesOnEmptySample:
      return "its notes play no sound, and no repair knows the sample they were meant for";
    case RepairKind::kSampleNumberAboveInstruments:
      return "no record holds that sample, so those cells play none, and no repair knows the "
             "sample meant";
    default:
      break;
  }
  return "players play such notes differently (some hold them to 113..856), so no period "
         "keeps them as they sound";
}

// Why the repair was not made, or, `made` with --also, what sounds different.
std::string reason_text(RepairKind kind, const RepairReason& reason, bool made) {
  // Only two causes look into reason.played: kLoopNotInWords, and kPlayedOtherwise, which breaks
  // to the last return. `made` changes the wording of kLoopNotInWords alone.
  switch (reason.cause) {
    case RepairReason::Cause::kOnlyWhenAsked:
      return "made only with --also " + std::string(repair_kind_name(kind));
    case RepairReason::Cause::kKeepsNoMusic:
      return keeps_no_music_text(kind);
    case RepairReason::Cause::kInContainer:
      return "the module lies in a ProTracker 3.6 file, whose chunk sizes a repair does not "
             "rewrite";
    case RepairReason::Cause::kPeriodIsNoNote:
      return counted(reason.count, "cell holds", "cells hold") +
             " period 4095, which libopenmpt reads as no note, so no table period keeps it";
    case RepairReason::Cause::kLoopNotInWords:
      // A word is two bytes, so a loop over bytes 3..101 has no exact form in a record. If the
      // repair was made, the sentence goes on to the loop after it; if not, it gives this as the
      // obstacle.
      return "libopenmpt plays it with " +
             loop_of_text(reason.played.loop_start_before, reason.played.loop_end_before) +
             (made ? " before the repair, and with the record's after it"
                   : ", which a record, counting in words, cannot say");
    case RepairReason::Cause::kLayoutOtherwise:
      return "the output would not read as the same module: its layout, patterns or channels "
             "would change";
    case RepairReason::Cause::kPlayedOtherwise:
      break;
  }
  return played_text(reason.played);
}

}  // namespace

// Numbers are printed as they are stored, with nothing added, so place.number must already count
// samples from 1 and patterns from 0. The receipt uses these words too, so a change here also
// changes its "place" members.
std::string repair_place_text(const RepairPlace& place) {
  switch (place.part) {
    case RepairPlace::Part::kSample:
      return "sample " + text(place.number);
    case RepairPlace::Part::kPattern:
      return "pattern " + text(place.number);
    case RepairPlace::Part::kCell:
      return cell_place_text(place.cell);
    case RepairPlace::Part::kRestartByte:
      return "restart byte";
    case RepairPlace::Part::kTag:
      return "tag";
    case RepairPlace::Part::kOrderTable:
      return "order table";
    case RepairPlace::Part::kFileEnd:
      break;
  }
  return "end of file";
}

std::string repair_note_says(const RepairNote& note) {
  // A note without a change must carry a reason, as it is dereferenced here without a test.
  if (!note.change) {
    std::string said = "not made: " + reason_text(note.kind, *note.reason, false);
    // The hint is added only where asking can help, and not for kOnlyWhenAsked, whose reason
    // already names the --also option.
    if (note.reason->may_be_asked() && note.reason->cause != RepairReason::Cause::kOnlyWhenAsked) {
      said += "; --also " + std::string(repair_kind_name(note.kind)) + " makes it anyway";
    }
    return said;
  }
  std::string said = change_text(*note.change);
  // A change together with a reason is a repair that was made although it alters the sound; a
  // change alone gets no such remark.
  if (note.reason) said += "; sounds different: " + reason_text(note.kind, *note.reason, true);
  return said;
}

// Joins the parts with colons, as in "repair: <kind>: sample 3: <words>", with the kind spelled as
// --also takes it.
std::string repair_note_text(const RepairNote& note) {
  return "repair: " + std::string(repair_kind_name(note.kind)) + ": " +
         repair_place_text(note.place) + ": " + repair_note_says(note);
}

// Every line gets the module's name in front, so lines about several modules can be told apart; an
// empty name adds no prefix and no stray colon.
void print_repair_notes(std::span<const RepairNote> notes, Console& console,
                        std::string_view module) {
  const std::string named = module.empty() ? "" : std::string(module) + ": ";
  // An empty list still gives one line, and the loop below then has nothing to print.
  if (notes.empty()) console.error(named + "nothing to repair");
  for (const RepairNote& note : notes) console.error(named + repair_note_text(note));
}

}  // namespace vandrel

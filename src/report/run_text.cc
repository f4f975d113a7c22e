// The words of a run: every warning a conversion gives, made from its
// findings, and the standard-output lines of its steps. Patterns and rows
// are counted from 0, channels and samples from 1.
#include "report/run_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <type_traits>

#include "numbers/decimal_text.h"
#include "pipeline/run_messages.h"
#include "report/module_summary.h"
#include "words/counted_words.h"
#include "words/layout_notes.h"
#include "words/place_text.h"
#include "words/work_words.h"

namespace vandrel {
namespace {

// Every finding about one sample opens with this, colon and space included, so callers append
// their words directly. The number is printed as stored, with nothing added, so it must already
// count from 1.
std::string sample_text(int sample) { return "sample " + std::to_string(sample) + ": "; }

// "min_per 54" when a clamped note gets the limit itself, else the period
// it gets: the notes method's nearest table note within the limit.
std::string limit_text(std::string_view name, std::int32_t limit, std::int32_t written) {
  // The text holds the setting's name and limit first, because both outcomes need it. With min_per
  // 54, a written period of 54 gives "min_per 54", while a written period of 57 gives "57, the
  // nearest note within min_per 54".
  std::string text = std::string(name) + " " + std::to_string(limit);
  return written == limit ? text : std::to_string(written) + ", the nearest note within " + text;
}

// Either count may be zero, and its half is then left out. At least one must be nonzero, or the
// line would have nothing between the sample and "; first at". The closing part describes a single
// note: where it stands, its period before retuning and the period retuning gave it before the
// limit was applied.
std::string clamped_text(const ClampedNotes& clamped) {
  std::string text = sample_text(clamped.sample);
  if (clamped.raised != 0) {
    text += notes_text(clamped.raised) + " raised to " +
            limit_text("min_per", clamped.min_per, clamped.raised_to);
  }
  if (clamped.lowered != 0) {
    // Joins the two halves only when the raised half was written; otherwise "lowered" follows the
    // sample's colon directly.
    if (clamped.raised != 0) text += " and ";
    text += notes_text(clamped.lowered) + " lowered to " +
            limit_text("max_per", clamped.max_per, clamped.lowered_to);
  }
  return text + "; first at " + cell_place_text(clamped.first) + " (period " +
         std::to_string(clamped.first_period) + " retuned to " +
         std::to_string(clamped.first_retuned) + ")";
}

std::string between_notes_text(const PeriodsBetweenNotes& found) {
  return sample_text(found.sample) + std::to_string(found.off_table) + " of " +
         notes_text(found.notes) +
         " got periods between the notes of the period table, which players "
         "that load periods as table notes (libopenmpt, libxmp) play up to " +
         two_decimals(found.worst_cents, true) +
         " cents off; method=notes in [SRCONV] moves notes by whole table notes "
         "and sets the sample's finetune instead";
}

// Direction is told in words, so both numbers lose their sign first: semitones of -2 read "2
// down", and a residual below zero reads "flat". A zero falls on the other side of each test, "up"
// and "sharp".
std::string whole_semitones_text(const WholeSemitonesOnly& found) {
  return sample_text(found.sample) +
         "a module of 15 instruments has no finetune, so its notes move by "
         "whole semitones (" +
         std::to_string(std::abs(found.semitones)) + (found.semitones < 0 ? " down" : " up") +
         "), which leaves them " + two_decimals(std::fabs(found.residual_cents)) + " cents " +
         (found.residual_cents < 0 ? "flat" : "sharp") + " of rate " + std::to_string(found.rate);
}

// The plus sign before the finetune is part of the fixed text, so the finding must carry a
// positive finetune; a negative one would read "+-1".
std::string flat_at_b3_text(const FlatAtB3& found) {
  return sample_text(found.sample) + "libopenmpt plays its " + notes_text(found.notes) +
         " at B-3 flat: it keeps an M.K. module whose notes all lie in "
         "C-1..B-3 within periods 113..856, and finetune +" +
         std::to_string(found.finetune) + " would take B-3 below 113";
}

std::string b0_as_c1_text(const B0AsC1& found) {
  return sample_text(found.sample) + "libxmp plays its " + notes_text(found.notes) +
         " at B-0 as C-1: it keeps a module whose periods all lie in 108..907 "
         "within C-1..B-3";
}

// The count covers the sample's disputed notes, while the place and period belong to the first of
// them alone.
std::string disputed_text(const DisputedNotes& found) {
  return sample_text(found.sample) + notes_text(found.notes) +
         " had periods between two table notes that libopenmpt and libxmp "
         "load as different notes, and moved from the note libopenmpt loads "
         "(the first at " +
         cell_place_text(found.first) + ": period " + std::to_string(found.first_period) + ")";
}

// Appends `part` to `text`, after "; " unless it is the first.
void add_part(std::string& text, std::string_view part) {
  // An empty string is the only sign that no part came before, so a caller must start from an
  // empty text; one that already held a prefix would get "; " after it.
  if (!text.empty()) text.append("; ");
  text.append(part);
}

// " and 4 more" after the places named of `count`.
std::string more_text(std::uint32_t count, std::size_t named) {
  // The comparison also guards the subtraction, which is unsigned: with 7 found and 3 named this
  // gives " and 4 more", and with 3 found and 3 named it gives nothing instead of wrapping around.
  return count > named ? " and " + std::to_string(count - named) + " more" : "";
}

// "pattern 0, row 1, channel 2; ...": cells named of `count`.
std::string cells_text(std::uint32_t count,
                       const std::array<CellPlace, SampleOrderNotes::kPlacesNamed>& places) {
  std::string text;
  // The count may exceed what the array holds, and the array may have more slots than were found,
  // so the smaller of the two bounds the loop. Slots past the count are never read as places.
  const std::size_t named = std::min<std::size_t>(count, places.size());
  for (std::size_t i = 0; i < named; ++i) add_part(text, cell_place_text(places[i]));
  return text.append(more_text(count, named));
}

// Sample 0 in a cell means that no sample is given, so it is put in words instead of being shown
// as a number.
std::string sample_or_none(int sample) {
  return sample == 0 ? std::string("none") : std::to_string(sample);
}

// "the song plays 2 notes without a sample number with two samples, and
// they keep": `verb` for one note, `verb_many` for more.
std::string sample_order_part(const char* plays, std::uint32_t count, const char* what,
                              const char* verb, const char* verb_many) {
  // Builds the opening that the counted parts share and stops right after the verb, so the caller
  // must finish the sentence. The pronoun follows `what` directly, which is why each caller's
  // `what` ends in "and " with its space.
  std::string text(plays);
  text.append(notes_text(count)).append(" without a sample number").append(what);
  return text.append(count == 1 ? "it " : "they ").append(count == 1 ? verb : verb_many);
}

// Notes the song plays otherwise than storage order has them.
std::string sample_order_text(const SampleOrderNotes& found) {
  // Builds up to three parts, joined by "; ": notes that differ, notes played with two samples,
  // and then either the unplayed notes or the advice to change the setting. Those last two need
  // opposite values of by_song, so they never appear together. If no condition holds, the text is
  // empty.
  std::string text;
  if (found.differing != 0) {
    // Built apart from `text` because the places within it are separated by "; " as well; it is
    // added as one part once its whole list stands.
    std::string part =
        sample_order_part("the song plays ", found.differing,
                          " with another sample than storage order gives, and ", "was", "were");
    // Completes the verb passed above: "were" becomes "were retuned by the song's: ". by_song
    // tells which of the two samples the retuning followed, and the list after it shows both for
    // each place.
    part.append(found.by_song ? " retuned by the song's: " : " retuned by storage order's: ");
    const std::size_t named = std::min<std::size_t>(found.differing, found.places.size());
    for (std::size_t i = 0; i < named; ++i) {
      const SongSamplePlace& place = found.places[i];
      if (i != 0) part.append("; ");
      part.append(cell_place_text(place.place));
      // Either side may have no sample at all, so both numbers go through sample_or_none and can
      // read "none".
      part.append(" (sample ").append(sample_or_none(place.song_sample));
      part.append(" in the song, ").append(sample_or_none(place.stored_sample));
      part.append(" in storage order)");
    }
    add_part(text, part.append(more_text(found.differing, named)));
  }
  if (found.several != 0) {
    add_part(text, sample_order_part("the song plays ", found.several, " with two samples, and ",
                                     "keeps", "keep")
                       .append(" storage order's: ")
                       .append(cells_text(found.several, found.several_places)));
  }
  // Told only when retuning follows the song. Notes the song never reaches have no song sample to
  // follow, so their keeping storage order's sample is an exception; when storage order rules
  // everywhere, it is not.
  if (found.by_song && found.unplayed != 0) {
    add_part(text,
             sample_order_part("the song never plays ", found.unplayed, ", and ", "keeps", "keep")
                 .append(" storage order's sample: ")
                 .append(cells_text(found.unplayed, found.unplayed_places)));
  }
  // The advice appears only when the setting is not already in force and would change the sample
  // of at least one note.
  if (!found.by_song && found.differing != 0) {
    add_part(text, "sample_order=song in [SRCONV] retunes them by the song's samples");
  }
  return text;
}

// "F06 EEF": effects as trackers show them.
void add_effects(std::string& text, std::span<const int> effects) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (i != 0) text.push_back(' ');
    // Takes the low twelve bits as three hexadecimal digits, highest first; the shift binds
    // tighter than the mask. For 0xF06 the shifts by 8, 4 and 0 give 15, 0 and 6, written "F06".
    // Bits above the twelfth are dropped.
    for (const int shift : {8, 4, 0}) text.push_back(kDigits[effects[i] >> shift & 0xF]);
  }
}

std::string reordered_text(const GlobalEffectsReordered& found) {
  std::string text =
      "the remap puts global effects that share a row, which players apply in channel order, in "
      "another order: ";
  // `rows` counts every row affected, while `first` holds only the earliest few; the difference is
  // told by more_text at the end.
  const std::size_t named = std::min<std::size_t>(found.rows, found.first.size());
  for (std::size_t i = 0; i < named; ++i) {
    const GlobalEffectsReordered::Row& row = found.first[i];
    if (i != 0) text.append("; ");
    text.append("pattern ").append(std::to_string(row.pattern));
    text.append(", row ").append(std::to_string(row.row)).append(" (");
    // `before` and `after` have a fixed size and share one length, since reordering neither adds
    // nor removes effects. Only the first `effects` entries count, and that number must not exceed
    // the size of either, as std::span::first does not check it.
    add_effects(text, std::span(row.before).first(row.effects));
    text.append(" becomes ");
    add_effects(text, std::span(row.after).first(row.effects));
    text.append(")");
  }
  return text.append(more_text(found.rows, named));
}

// The default case serves every reading not named above it, so an enumerator added later would
// take its words without a compiler warning; give it a case of its own.
const char* openmpt_text(OpenmptReading reading) {
  switch (reading) {
    case OpenmptReading::kProTrackerLimits:
      return "a ProTracker module kept within ProTracker's limits";
    case OpenmptReading::kScreamTracker:
      return "a Scream Tracker module";
    default:
      return "a ProTracker-compatible module without ProTracker's limits";
  }
}

// One finding concerns one player. For libopenmpt the two readings are enumerators put into words
// by openmpt_text; for libxmp they are names kept as text and shown in quotes. In both cases the
// output's reading comes before the source's.
std::string tracker_text(const TrackerChanged& found) {
  std::string text;
  if (found.libopenmpt) {
    text.append("libopenmpt takes the output for ").append(openmpt_text(found.openmpt_output));
    text.append(", the source for ").append(openmpt_text(found.openmpt_source));
  } else {
    text.append("libxmp takes the output for a \"").append(found.output);
    text.append("\" module, the source for a \"").append(found.source).append("\" one");
  }
  text.append(", and plays the two otherwise");
  // Tested apart from the player, but the added words speak of libxmp, so the flag belongs with a
  // libxmp finding.
  if (found.limits_keep_it) {
    text.append(
        "; min_per=108 and max_per=907 in [SRCONV] keep every retuned period within 108..907, "
        "where libxmp takes it for the source's");
  }
  return text;
}

// Several notes on the same list line become one warning. The line's number is not added here:
// finding_text puts it in front.
std::string line_notes_text(const ListLineNotes& notes) {
  std::string text;
  for (const std::string& said : notes.texts) {
    if (!text.empty()) text += "; ";
    text += said;
  }
  return text;
}

// "1", "1 and 2", "1, 2 and 3": channels counted from 1.
std::string channel_numbers(const std::vector<int>& channels) {
  std::string text;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // The test for the last entry chooses the joint: with three channels, the second gets ", " and
    // the third " and "; with two, the second is already the last and gets " and ".
    if (i != 0) text += i + 1 == channels.size() ? " and " : ", ";
    // Channels are stored from 0 and shown from 1, so stored 0 and 2 read "1 and 3".
    text += std::to_string(channels[i] + 1);
  }
  return text;
}

// The source channels that the remap leaves out or copies into several
// output channels, in one line.
std::string remap_fates_text(const RemapFates& fates) {
  // Dropped channels share one part, while each duplicated channel gets its own. With stored
  // channels 1 and 3 dropped and channel 0 taken three times, the line is "channels 2 and 4 of the
  // source are dropped; channel 1 is used 3 times". When nothing is dropped or duplicated the text
  // is empty.
  std::string text;
  const auto part = [&text](const std::string& said) { text += (text.empty() ? "" : "; ") + said; };
  if (!fates.dropped.empty()) {
    part((fates.dropped.size() == 1 ? "channel " : "channels ") + channel_numbers(fates.dropped) +
         " of the source " + (fates.dropped.size() == 1 ? "is" : "are") + " dropped");
  }
  for (const RemapFates::Duplicated& copied : fates.duplicated) {
    part("channel " + std::to_string(copied.channel + 1) + " is used " +
         (copied.takers == 2 ? "twice" : std::to_string(copied.takers) + " times"));
  }
  return text;
}

// The words of each kind, without what names the subject.
std::string values_text(const FindingValues& values, const RunNames& names) {
  // The visitor is instantiated once for each kind the variant can hold. The chain must use `if
  // constexpr`, because the branches read members that only their own kind has, and a plain `if`
  // would have to compile them all for every kind.
  return std::visit(
      [&names](const auto& found) -> std::string {
        using Kind = std::decay_t<decltype(found)>;
        if constexpr (std::is_same_v<Kind, InContainer>) {
          return container_note(found.module_offset);
        } else if constexpr (std::is_same_v<Kind, HiddenPatterns>) {
          return hidden_patterns_text(found.first, found.last);
        } else if constexpr (std::is_same_v<Kind, ClampedNotes>) {
          return clamped_text(found);
        } else if constexpr (std::is_same_v<Kind, PeriodsBetweenNotes>) {
          return between_notes_text(found);
        } else if constexpr (std::is_same_v<Kind, WholeSemitonesOnly>) {
          return whole_semitones_text(found);
        } else if constexpr (std::is_same_v<Kind, FlatAtB3>) {
          return flat_at_b3_text(found);
        } else if constexpr (std::is_same_v<Kind, B0AsC1>) {
          return b0_as_c1_text(found);
        } else if constexpr (std::is_same_v<Kind, DisputedNotes>) {
          return disputed_text(found);
        } else if constexpr (std::is_same_v<Kind, SampleOrderNotes>) {
          return sample_order_text(found);
        } else if constexpr (std::is_same_v<Kind, UnchangedCopy>) {
          // Names may be empty, so each falls back to a general word and the sentence stays whole.
          return "the list changed nothing: " +
                 (names.output.empty() ? std::string("the output") : std::string(names.output)) +
                 " is a copy of " +
                 (names.module.empty() ? std::string("the source") : std::string(names.module));
        } else if constexpr (std::is_same_v<Kind, CarriedDamage>) {
          // The count includes the damage named in `first`, so the remainder is one less: a count
          // of 3 adds "(and 2 more)" and a count of 1 adds nothing.
          return "the output carries the source's " + found.kind + ": " + found.first +
                 (found.count > 1 ? " (and " + std::to_string(found.count - 1) + " more)" : "") +
                 "; vandrel --info tells more of the source's health";
        } else if constexpr (std::is_same_v<Kind, GlobalEffectsReordered>) {
          return reordered_text(found);
        } else if constexpr (std::is_same_v<Kind, TrackerChanged>) {
          return tracker_text(found);
        } else if constexpr (std::is_same_v<Kind, ListLineNotes>) {
          return line_notes_text(found);
        } else if constexpr (std::is_same_v<Kind, ListNotesNotShown>) {
          return std::to_string(found.count) + " more warnings not shown";
        } else if constexpr (std::is_same_v<Kind, RemapFates>) {
          return remap_fates_text(found);
        } else if constexpr (std::is_same_v<Kind, ChangedSinceConverted>) {
          // work_words picks the vocabulary for a repair or a conversion, so one sentence serves
          // both. Its words are wrapped in std::string before being joined with +.
          const WorkWords& work = work_words(found.repair);
          return "changed after an earlier run " + std::string(work.done) + " it; " +
                 std::string(work.done) + " again";
        } else if constexpr (std::is_same_v<Kind, OutputChangedSinceWritten>) {
          return "its output '" + found.output +
                 "' was changed or removed after an earlier run wrote it; " +
                 std::string(work_words(found.repair).done) + " again";
        } else if constexpr (std::is_same_v<Kind, ConvertedInPlaceBefore>) {
          // Number agreement is chosen in four places and must stay in step: "module holds", "it
          // is", "it" for one module, and their plurals otherwise. The option's verb gets a bare
          // "s", so the word in `verb` must be one that takes it.
          const WorkWords& work = work_words(found.repair);
          return std::to_string(found.modules) +
                 (found.modules == 1 ? " module holds" : " modules hold") +
                 " what an earlier run in place with the same " + std::string(work.by) +
                 " wrote (recorded in '" + found.record + "'), so " +
                 (found.modules == 1 ? "it is" : "they are") + " not " + std::string(work.done) +
                 " again; --again " + std::string(work.verb) + "s " +
                 (found.modules == 1 ? "it" : "them") + " again";
        } else {
          // Closes the chain: a kind added to the variant without a branch here stops the build
          // instead of borrowing the words of this last one.
          static_assert(std::is_same_v<Kind, NoConversionRecord>);
          return found.reason +
                 "; without the record of what runs in place wrote, a run with another backup "
                 "folder may " +
                 std::string(work_words(found.repair).verb) + " these modules again";
        }
      },
      values);
}

// Where a layout's finding lies is named by the module, when it has a name.
bool names_module(const Finding& finding) {
  // Just these two kinds get the module's name as a prefix from finding_text. UnchangedCopy names
  // the module inside its own sentence, so adding it here would name it twice.
  return std::holds_alternative<InContainer>(finding.values) ||
         std::holds_alternative<HiddenPatterns>(finding.values);
}

void print_findings(const Findings& findings, const RunNames& names, Console& console) {
  for (const Finding& finding : findings) console.warning(finding_text(finding, names));
}

}  // namespace

// Puts the place, if there is one, before the words from values_text. The list takes precedence: a
// finding whose subject is the list gets the list's place and never the module's name.
std::string finding_text(const Finding& finding, const RunNames& names) {
  std::string place;
  if (finding.subject == Subject::kList) {
    // ListLineNotes is the one kind read for a line number. For any other kind get_if returns
    // null, and 0 is passed to list_place in place of a line.
    const ListLineNotes* notes = std::get_if<ListLineNotes>(&finding.values);
    place = list_place(names.orders, notes != nullptr ? notes->line : 0);
  } else if (names_module(finding) && !names.module.empty()) {
    place = std::string(names.module) + ": ";
  }
  return place + values_text(finding.values, names);
}

void report_failure(const Outcome& outcome, Console& console) {
  // The standard-output message depends on the status alone; the particulars of this failure go
  // only to the error stream.
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
  if (!outcome.hint.empty()) console.hint(outcome.hint);
}

// Replays a finished run from its record. Each step's lines depend on whether the report says it
// was reached, so a run that stopped early prints just the steps before the stop. The finding
// lists need no such test, as an empty one prints nothing.
void print_run(const RunReport& report, const RunNames& names, Console& console) {
  // Scripts match the banner as it stands; it is kept on purpose.
  console.print(kBanner);
  if (report.loaded) console.print(kSourceLoaded);
  if (report.layout) console.print(module_summary(*report.layout));
  print_findings(report.layout_findings, names, console);
  print_findings(report.list_findings, names, console);
  if (report.orders_loaded) console.print(kOrdersLoaded);
  // Holds two facts: whether it has a value tells that retuning ran, and the value itself tells
  // whether periods went out of limits. This line tests only the first, so a run with every period
  // within limits still prints both of its lines.
  if (report.retuned_out_of_limits) {
    console.print(kConvertingPeriods);
    console.print(*report.retuned_out_of_limits ? kPeriodsOutOfLimits : kPeriodsDone);
  }
  print_findings(report.conversion_findings, names, console);
  print_findings(report.copy_findings, names, console);
  if (report.remapped) {
    console.print(kChannelSwap);
    console.print(kChannelSwapDone);
  }
  // Comes last, so the failure follows the lines of every step that was reached before it.
  if (!report.outcome.ok()) report_failure(report.outcome, console);
}

}  // namespace vandrel

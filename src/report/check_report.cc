// The check report's words and JSON. Channels, rows and patterns are shown
// as the orders list and trackers count them: channels from 1, patterns and
// rows from 0.
#include "report/check_report.h"

#include <algorithm>
#include <cmath>

#include "json/json_writer.h"
#include "numbers/binary_logarithm.h"
#include "numbers/decimal_text.h"
#include "module/pattern_grid.h"
#include "transforms/note_shift.h"
#include "words/counted_words.h"
#include "words/place_text.h"

namespace vandrel {
namespace {

// How far the sample's notes move: positive is up. Retuning scales the
// period by base_freq / rate, so the pitch rises by log2(rate / base_freq)
// octaves.
double semitones_up(std::int32_t rate, std::int32_t base_freq) {
  // The cast makes this a floating-point division; both arguments are integers, and an integer
  // quotient would lose the fraction. A rate of twice base_freq gives 12.0, half of it gives
  // -12.0, and an equal rate gives 0.
  return 12.0 * binary_logarithm(static_cast<double>(rate) / base_freq);
}

// The channels held count from 0 and gain 1 only as they are written, so {0, 3} reads "1 4". An
// empty list becomes a word, so the line it ends is never left without a value.
std::string channel_list(const std::vector<int>& channels) {
  if (channels.empty()) return "none";
  std::string text;
  for (const int channel : channels) {
    text += (text.empty() ? "" : " ") + std::to_string(channel + 1);
  }
  return text;
}

// Zero counts as up. The callers print the magnitude themselves, so the sign shows only in this
// word.
std::string up_or_down(double value) { return value < 0 ? "down" : "up"; }

// The count must not be negative: the cast to unsigned would turn -1 into a huge number. Both uses
// in method_lines pass a magnitude.
std::string semitones_text(int count) {
  return counted(static_cast<std::uint64_t>(count), "semitone", "semitones");
}

// "3.42 cents flat"; "in tune" for what rounds to 0.00.
std::string sharp_or_flat(double cents) {
  // 0.005 is half of the last decimal shown, so an error too small to print gets no direction.
  // Without this line such a value would read as 0.00 cents flat or sharp.
  if (std::fabs(cents) < 0.005) return "in tune";
  return two_decimals(std::fabs(cents)) + " cents " + (cents < 0 ? "flat" : "sharp");
}

// The shift, then what each method makes of it: the periods method's notes
// between table notes, with the furthest one's error where periods are
// loaded as table notes, and the notes method's move and finetune, with the
// error that leaves.
std::string method_lines(const RetunedSample& entry, const RateConversion& rate) {
  // The sign of the shift picks only the word up or down; the figures after it are magnitudes.
  const double cents = shift_cents(entry.rate, rate.base_freq);
  // Truncating the magnitude keeps the remainder from 0 up to 100 cents. A shift of -250 cents
  // gives whole = 2 and a remainder of 50, shown as "250.00 cents down (2 semitones and 50.00
  // cents)".
  const int whole = static_cast<int>(std::fabs(cents) / 100);  // toward zero
  std::string text = "     shift: " + two_decimals(std::fabs(cents)) + " cents " +
                     up_or_down(cents) + " (" + semitones_text(whole) + " and " +
                     two_decimals(std::fabs(cents) - 100 * whole) + " cents)\n";
  const SampleTableFit& fit = entry.by_periods;
  text += "     by periods: " + std::to_string(fit.off_table) + " of " + notes_text(fit.notes) +
          " between table notes";
  // With no notes there is no furthest one, so worst_cents is left out, as write_methods_json
  // gives null for it.
  if (fit.notes != 0) {
    text += ", up to " + sharp_or_flat(fit.worst_cents) + " where loaded as table notes";
  }
  const SampleNotePlan& plan = entry.by_notes;
  // The error takes in the semitone move and both finetunes, since a change of finetune makes up
  // part of the shift. write_methods_json passes the same arguments, so text and JSON agree.
  const double residual = residual_cents(entry.rate, rate.base_freq, plan.semitones,
                                         plan.finetune_before, plan.finetune_after);
  // The move is split into magnitude and direction. Where the plan sets no finetune, only the old
  // one is named, as in "finetune 0 kept (15 instruments)".
  text += "\n     by notes: " + semitones_text(std::abs(plan.semitones)) + " " +
          up_or_down(plan.semitones) + ", finetune " + std::to_string(plan.finetune_before) +
          (plan.sets_finetune ? " to " + std::to_string(plan.finetune_after)
                              : " kept (15 instruments)") +
          ", " + sharp_or_flat(residual) + "\n";
  return text;
}

// "54", or with method=notes the table note within the limit: "57 (within 54)".
std::string clamped_at(std::int32_t limit, std::int32_t written) {
  return std::to_string(written) +
         (written == limit ? "" : " (within " + std::to_string(limit) + ")");
}

// Gives one line of counts, which grows by the first clamp and by the range of new periods when
// there are any, and then the lines of method_lines. The text ends with a line feed, so that the
// entries can be joined as they are.
std::string retuned_sample_text(const RetunedSample& entry, const CheckReport& report) {
  const RateConversion& rate = report.conversion.orders.rate_conversion;
  const SampleRetuneCounts& counts = entry.counts;
  const double semitones = semitones_up(entry.rate, rate.base_freq);
  std::string text =
      "   sample " + std::to_string(entry.sample) + ": rate " + std::to_string(entry.rate) + " (" +
      two_decimals(std::fabs(semitones)) + " semitones " + (semitones > 0 ? "up" : "down") + "), " +
      notes_text(counts.notes_retuned) + " retuned, " + std::to_string(counts.clamped_low) +
      " clamped at " + clamped_at(rate.min_per, report.raised_to) + ", " +
      std::to_string(counts.clamped_high) + " clamped at " +
      clamped_at(rate.max_per, report.lowered_to);
  // The first_clamp fields describe a cell only when something was clamped. Three periods are told
  // apart here: the one found, the one retuning gave before the limits, and the one written, which
  // need not be the limit itself.
  if (counts.clamped() != 0) {
    text += " (the first at " +
            cell_place_text(cell_place(counts.first_clamp_row, counts.first_clamp_channel)) +
            ": period " + std::to_string(counts.first_clamp_period) + " gave " +
            std::to_string(counts.first_clamp_retuned) + ", written " +
            std::to_string(entry.first_clamp_written) + ")";
  }
  // The lowest and highest period mean something only once a note has been retuned.
  if (counts.notes_retuned != 0) {
    text += ", periods after " + std::to_string(entry.lowest_period) + ".." +
            std::to_string(entry.highest_period);
  }
  return text + "\n" + method_lines(entry, rate);
}

// The members of a retuned sample that method_lines gives as text.
void write_methods_json(const RetunedSample& entry, const RateConversion& rate, JsonWriter& json) {
  // Adds its members to the sample's object that the caller has open. The value keeps its sign
  // here, where the text has a magnitude and a word.
  json.key("shift_cents").two_decimals(shift_cents(entry.rate, rate.base_freq));
  const SampleTableFit& fit = entry.by_periods;
  json.key("by_periods").begin_object();
  json.key("notes").number(fit.notes);
  json.key("off_table").number(fit.off_table);
  // The key is written before the choice, so the member is there in both cases and exactly one
  // value follows it.
  json.key("worst_cents");
  fit.notes != 0 ? json.two_decimals(fit.worst_cents) : json.null();
  json.end_object();
  const SampleNotePlan& plan = entry.by_notes;
  json.key("by_notes").begin_object();
  json.key("semitones").number(plan.semitones);
  json.key("finetune_before").number(plan.finetune_before);
  json.key("finetune_after").number(plan.finetune_after);
  json.key("sets_finetune").boolean(plan.sets_finetune);
  json.key("residual_cents")
      .two_decimals(residual_cents(entry.rate, rate.base_freq, plan.semitones, plan.finetune_before,
                                   plan.finetune_after));
  json.end_object();
}

// Writes two members into the caller's open object. Both are null when no retuning was asked for;
// when it was but no sample has another rate, retune is an empty array, so a reader can tell the
// two cases apart.
void write_retune_json(const CheckReport& report, JsonWriter& json) {
  const RateConversion& rate = report.conversion.orders.rate_conversion;
  json.key("rate_conversion");
  if (!rate.active) {
    json.null();
  } else {
    json.begin_object();
    json.key("base_freq").number(rate.base_freq);
    json.key("min_per").number(rate.min_per);
    json.key("max_per").number(rate.max_per);
    json.key("method").string(rate.method == RetuneMethod::Notes ? "notes" : "periods");
    json.end_object();
  }
  json.key("retune");
  if (!rate.active) {
    json.null();
    return;
  }
  json.begin_array();
  for (const RetunedSample& entry : report.retuned) {
    const SampleRetuneCounts& counts = entry.counts;
    json.begin_object();
    json.key("sample").number(entry.sample);
    json.key("rate").number(entry.rate);
    json.key("semitones").two_decimals(semitones_up(entry.rate, rate.base_freq));
    json.key("notes_retuned").number(counts.notes_retuned);
    json.key("clamped_low").number(counts.clamped_low);
    json.key("clamped_high").number(counts.clamped_high);
    json.key("first_clamp");
    // Tests the same count as the text does before it reads the first_clamp fields.
    if (counts.clamped() == 0) {
      json.null();
    } else {
      json.begin_object();
      // The row is counted through all the patterns, so division and remainder split it into a
      // pattern and a row inside it. With 64 rows a pattern, row 130 is row 2 of pattern 2.
      const auto row = static_cast<std::int64_t>(counts.first_clamp_row);
      json.key("pattern").number(row / kRowsPerPattern);
      json.key("row").number(row % kRowsPerPattern);
      json.key("channel").number(counts.first_clamp_channel + 1);
      json.key("period").number(counts.first_clamp_period);
      json.key("retuned").number(counts.first_clamp_retuned);
      json.key("written").number(entry.first_clamp_written);
      json.end_object();
    }
    // One test serves both limits, so they are either both numbers or both null.
    const bool any = counts.notes_retuned != 0;
    json.key("lowest_period");
    any ? json.number(entry.lowest_period) : json.null();
    json.key("highest_period");
    any ? json.number(entry.highest_period) : json.null();
    // Opens no object for itself, so it has to run before the sample's object is closed.
    write_methods_json(entry, rate, json);
    json.end_object();
  }
  json.end_array();
}

// Sample number 0 stands for no sample. The JSON keeps it as the number 0.
std::string sample_text(int sample) {
  return sample == 0 ? std::string("none") : std::to_string(sample);
}

// The notes that play another sample in the song than in storage order.
std::string play_order_text(const SampleOrderNotes& notes) {
  // This picks the wording only: the same counts are reported whichever order the retuning
  // followed.
  const bool by_song = notes.by_song;
  std::string text =
      " - play order: " + notes_text(notes.differing) +
      " without a sample number decided by play order (the song plays another "
      "sample than storage order gives), retuned by " +
      (by_song ? "the song's (sample_order=song)" : "storage order's (sample_order=storage)");
  // front() needs a non-empty list, so this relies on places holding an entry whenever differing
  // is not 0.
  if (notes.differing != 0) {
    const SongSamplePlace& first = notes.places.front();
    text += "; the first at " + cell_place_text(first.place) + ": sample " +
            sample_text(first.song_sample) + " in the song, " + sample_text(first.stored_sample) +
            " in storage order";
  }
  // These notes have no single sample in the song to follow, so the line appears only when one of
  // the two counts is not 0.
  if (notes.several != 0 || notes.unplayed != 0) {
    text += "\n   played with two samples: " + std::to_string(notes.several) +
            ", never played: " + std::to_string(notes.unplayed) + "; both keep storage order's";
  }
  return text + "\n";
}

// REQUIRES: inside an object. Pattern and row go out as held, from 0, while the channel gains 1.
void write_place_json(const CellPlace& place, JsonWriter& json) {
  json.key("pattern").number(static_cast<std::int64_t>(place.pattern));
  json.key("row").number(place.row);
  json.key("channel").number(place.channel + 1);
}

// Play order matters to retuning alone, so the member is null without it.
void write_play_order_json(const CheckReport& report, JsonWriter& json) {
  json.key("play_order");
  if (!report.conversion.orders.rate_conversion.active) {
    json.null();
    return;
  }
  const SampleOrderNotes& notes = report.sample_order;
  json.begin_object();
  json.key("sample_order").string(notes.by_song ? "song" : "storage");
  json.key("decided").number(notes.differing);
  json.key("first");
  // The same guard as in play_order_text, needed before front() is read.
  if (notes.differing == 0) {
    json.null();
  } else {
    const SongSamplePlace& first = notes.places.front();
    json.begin_object();
    write_place_json(first.place, json);
    json.key("song_sample").number(first.song_sample);
    json.key("stored_sample").number(first.stored_sample);
    json.end_object();
  }
  json.key("several").number(notes.several);
  json.key("unplayed").number(notes.unplayed);
  json.end_object();
}

// Writes the array only; the caller writes its key first. The channels passed in count from 0.
void write_channels_json(const std::vector<int>& channels, JsonWriter& json) {
  json.begin_array();
  for (const int channel : channels) json.number(channel + 1);
  json.end_array();
}

// Here null means that no remapping was asked for, while an empty dropped or duplicated array
// means that it was and no channel fell into that group.
void write_remap_json(const CheckReport& report, JsonWriter& json) {
  const ChannelConversion& channel = report.conversion.orders.channel_conversion;
  json.key("remap");
  if (!channel.active) {
    json.null();
    return;
  }
  json.begin_object().key("map");
  // The map is indexed by output channel and holds source channels. Only its first layout.channels
  // entries are taken, so that count must not exceed the map's size. The copy into a vector is for
  // write_channels_json, which takes one.
  const auto map = std::span(channel.channel_map)
                       .first(static_cast<std::size_t>(report.conversion.layout.channels));
  write_channels_json(std::vector<int>(map.begin(), map.end()), json);
  json.key("dropped");
  write_channels_json(report.dropped, json);
  json.key("duplicated");
  write_channels_json(report.duplicated, json);
  json.end_object();
}

}  // namespace

// Both conversions get a line even when they were not asked for, and the line of changed cells and
// bytes closes the report in every case.
std::string check_report_text(const CheckReport& report) {
  const RateConversion& rate = report.conversion.orders.rate_conversion;
  const ChannelConversion& channel = report.conversion.orders.channel_conversion;
  std::string text = "Check only, nothing written:\n";
  if (!rate.active) {
    text += " - retuning: not asked for\n";
  } else {
    text += " - retuning: base_freq " + std::to_string(rate.base_freq) + ", periods kept within " +
            std::to_string(rate.min_per) + ".." + std::to_string(rate.max_per) +
            (rate.method == RetuneMethod::Notes ? ", by notes" : "") +
            (report.retuned.empty() ? ", no sample has another rate" : "") + "\n";
    // Each entry's text ends its own last line, so nothing is put between them, and the play order
    // follows the last sample.
    for (const RetunedSample& entry : report.retuned) text += retuned_sample_text(entry, report);
    text += play_order_text(report.sample_order);
  }
  if (!channel.active) {
    text += " - remapping: not asked for\n";
  } else {
    const int channels = report.conversion.layout.channels;
    text +=
        " - remapping: output channels 1 to " + std::to_string(channels) + " take source channels";
    // Lists the source of each output channel in turn: a map that starts {0, 2}, with two output
    // channels, reads "output channels 1 to 2 take source channels 1 3".
    for (int output = 0; output < channels; ++output) {
      text += " " + std::to_string(channel.channel_map[static_cast<std::size_t>(output)] + 1);
    }
    text += "\n   dropped: " + channel_list(report.dropped) +
            "; duplicated: " + channel_list(report.duplicated) + "\n";
  }
  text += " - changed: " + std::to_string(report.cells_changed) + " cells, " +
          std::to_string(report.bytes_changed) + " bytes\n";
  return text;
}

std::string check_json(ExitStatus status, const CapturedConsole& run, const CheckReport* report) {
  JsonWriter json;
  json.begin_object();
  json.key("status").number(static_cast<int>(status));
  json.key("console").string(run.out);
  json.key("warnings").begin_array();
  for (const std::string& warning : run.warnings) json.string(warning);
  json.end_array();
  json.key("reason");
  // Only the first error becomes the reason, and null stands for a run without one. Later errors
  // and the hints are not part of the object.
  run.errors.empty() ? json.null() : json.string(run.errors.front());
  // Has to come while the object is open, as the figures are members of it and not an object of
  // their own.
  write_check_figures(report, json);
  json.end_object();
  return json.text();
}

void write_check_figures(const CheckReport* report, JsonWriter& json) {
  if (report == nullptr) {
    // A null report still yields every key, so readers find the same members after a failed run. A
    // key added to the writers below has to be added to this list too, in the same place.
    for (const char* key :
         {"rate_conversion", "retune", "play_order", "remap", "cells_changed", "bytes_changed"}) {
      json.key(key).null();
    }
    return;
  }
  write_retune_json(*report, json);
  write_play_order_json(*report, json);
  write_remap_json(*report, json);
  json.key("cells_changed").number(static_cast<std::int64_t>(report->cells_changed));
  json.key("bytes_changed").number(static_cast<std::int64_t>(report->bytes_changed));
}

}  // namespace vandrel

// The tagged loader as modelled: the tag's facts, the records, the pattern
// count, the scan of the first cells for notes outside the Amiga's range
// and for NoiseTracker's effects, the patterns with what they tell of
// timing, filter and sample swaps, and the samples, lengthened in an M.K.
// module that keeps to the Amiga's notes.
#include <algorithm>
#include <cstring>
#include <optional>

#include "repair/openmpt_reading.h"

namespace vandrel {
namespace {

// Recognises a module by the four bytes at 1080 and builds the loading from it, or gives nothing
// when the tag is unknown or too many record bytes are implausible. The tag and the records settle
// the pattern count, which fixes the channels, the cells to scan and the place of the samples. The
// scan and the pattern reading each return facts, which are then combined into the modes. The
// samples are read last, because they need those modes and the scan's verdict on the notes.
constexpr std::size_t kTagAt = 1080;
constexpr std::size_t kSongLengthAt = 950;
constexpr int kRecords = 31;
constexpr int kMostChannels = 127;
constexpr int kScreamTrackerRestart = 0x7F;
constexpr int kNoiseTrackerRestart = 0x78;
constexpr int kSeparatePanning = 0x30;  // 8xx up to here are sync marks

// What the tag says.
struct TagFacts {
  int channels = 4;
  std::size_t pattern_start = 1084;
  bool noisetracker = false;
  bool startrekker = false;
  bool multichannel = false;  // xCHN, xxCH, xxCN
  bool inconexia = false;     // delta samples, and a strict look at the records
  // The most implausible record fields a file may have: 40 still pass, 41 refuse it.
  int invalid_bytes_allowed = 40;
};

bool tag_is(const std::array<std::uint8_t, 4>& tag, const char* four) {
  return std::memcmp(tag.data(), four, 4) == 0;
}

bool digit(std::uint8_t byte, char lowest, char highest) {
  return byte >= lowest && byte <= highest;
}

// The first matching tag wins, and a tag that matches none ends the loading. Facts a branch leaves
// alone keep their defaults: four channels, and patterns from 1084.
std::optional<TagFacts> tag_facts(const std::array<std::uint8_t, 4>& tag) {
  TagFacts facts;
  if (tag_is(tag, "M.K.") || tag_is(tag, "M!K!") || tag_is(tag, "PATT") || tag_is(tag, "NSMS") ||
      tag_is(tag, "LARD")) {
    return facts;
  }
  if (tag_is(tag, "M&K!") || tag_is(tag, "FEST") || tag_is(tag, "N.T.")) {
    facts.noisetracker = true;
    return facts;
  }
  if (tag_is(tag, "OKTA") || tag_is(tag, "OCTA")) {
    facts.channels = 8;
    return facts;
  }
  if (tag_is(tag, "CD81") || tag_is(tag, "CD61")) {
    // The third character is the channel count: '8' in CD81 gives 8, '6' in CD61 gives 6.
    facts.channels = tag[2] - '0';
    return facts;
  }
  if ((tag[0] == 'M' || tag[0] == '8') && tag[1] == 0 && tag[2] == 0 && tag[3] == 0) {
    facts.inconexia = true;
    // Two implausible record fields are enough to refuse a file with this tag.
    facts.invalid_bytes_allowed = 1;
    facts.channels = tag[0] == '8' ? 8 : 4;
    return facts;
  }
  if (std::memcmp(tag.data(), "FA0", 3) == 0 && digit(tag[3], '4', '8')) {
    facts.channels = tag[3] - '0';
    // Patterns start four bytes later than under the other tags, which moves the samples by as
    // much.
    facts.pattern_start = 1088;
    return facts;
  }
  if ((std::memcmp(tag.data(), "FLT", 3) == 0 || std::memcmp(tag.data(), "EXO", 3) == 0) &&
      digit(tag[3], '4', '9')) {
    facts.startrekker = true;
    facts.channels = tag[3] - '0';
    return facts;
  }
  if (digit(tag[0], '1', '9') && std::memcmp(tag.data() + 1, "CHN", 3) == 0) {
    facts.multichannel = true;
    facts.channels = tag[0] - '0';
    return facts;
  }
  if (digit(tag[0], '1', '9') && digit(tag[1], '0', '9') &&
      (std::memcmp(tag.data() + 2, "CH", 2) == 0 || std::memcmp(tag.data() + 2, "CN", 2) == 0)) {
    facts.multichannel = true;
    // Two digits give 10 to 99 channels: "16CH" is 1 * 10 + 6 = 16.
    facts.channels = (tag[0] - '0') * 10 + tag[1] - '0';
    return facts;
  }
  if (std::memcmp(tag.data(), "TDZ", 3) == 0 && digit(tag[3], '1', '9')) {
    facts.channels = tag[3] - '0';
    return facts;
  }
  return std::nullopt;
}

// What the records say as a whole.
struct RecordFacts {
  std::vector<OpenmptRecord> records;
  std::size_t sample_bytes = 0;     // as the loader counts them
  std::size_t announced_bytes = 0;  // every record's length, one word included
  bool one_shot_record = false;     // sample data and a loop length of 0
  bool empty_with_volume = false;   // no sample data, full volume
  bool mods_grave_records = true;   // no finetune; full volume where there is data
  bool long_sample = false;         // one longer than 65535 bytes
  int invalid_bytes = 0;
};

RecordFacts record_facts(const OpenmptFile& file, int channels) {
  RecordFacts facts;
  for (int number = 1; number <= kRecords; ++number) {
    const OpenmptRecord record = openmpt_record(file, number, channels == 4);
    // Each record can add up to three. The loop start in words is held against the length in
    // bytes: with 100 length words, a start of 200 passes and 201 counts.
    facts.invalid_bytes += (record.volume_byte > 64) + (record.finetune_byte > 15) +
                           (record.loop_start_words > record.length_words * 2);
    facts.sample_bytes += record.length;
    facts.announced_bytes += std::size_t{record.length_words} * 2;
    facts.long_sample = facts.long_sample || record.length > 65535;
    if (record.length_words != 0 && record.loop_length_words == 0) {
      facts.one_shot_record = true;
    } else if (record.length_words == 0 && record.volume_byte == 64) {
      facts.empty_with_volume = true;
    }
    // One record is enough to clear this for the whole file. An empty record may have any volume,
    // but no finetune.
    if (record.finetune_byte != 0 || (record.length_words != 0 && record.volume_byte != 64)) {
      facts.mods_grave_records = false;
    }
    facts.records.push_back(record);
  }
  return facts;
}

// The orders the song plays: the song-length byte, or, for 0, up to the
// last entry that is not 0.
int song_orders(const OpenmptFile& file, std::span<const std::uint8_t> table) {
  int orders = file.at(kSongLengthAt);
  if (orders > 128) return 128;
  if (orders != 0) return orders;
  // Stops at 1, so a table of zeros still gives one order. If the last entry that is not 0 has
  // index 5, the song has 6 orders.
  orders = 128;
  while (orders > 1 && table[static_cast<std::size_t>(orders - 1)] == 0) --orders;
  return orders;
}

// What the first look at the cells finds.
struct ScanFacts {
  bool only_amiga_notes = true;
  bool noisetracker = false;
  bool seven_bit_panning = false;
  int highest_panning = 0;
};

// The loader looks at `windows` runs of 256 cells from the pattern data's
// start, whatever the channel count.
ScanFacts scan_cells(const OpenmptFile& file, std::size_t start, int windows, bool mk) {
  ScanFacts facts;
  // Starts true for M.K. alone; the cells can only clear it, never set it.
  facts.noisetracker = mk;
  bool left_panning = false, wide_panning = false;
  // Runs on across the windows. An 8-channel pattern has 512 cells, so ten windows reach only
  // through the first five patterns.
  std::size_t at = start;
  for (int window = 0; window < windows; ++window) {
    int breaks = 0;
    for (int i = 0; i < 256; ++i, at += kOpenmptCellSize) {
      const std::array<std::uint8_t, 4> cell = file.cell(at);
      const int effect = cell[2] & 0x0F;
      const int parameter = cell[3];
      if (!openmpt_amiga_note(openmpt_note(cell))) {
        facts.only_amiga_notes = false;
        facts.noisetracker = false;
      }
      // The break count is raised only when the effect is Dxx, and it starts anew in each window,
      // so one break per 256 cells is accepted and a second is not.
      if ((effect >= 7 && effect <= 9) || (effect == 0xE && parameter > 1) ||
          (effect == 0xF && parameter > 0x1F) || (effect == 0xD && ++breaks > 1)) {
        facts.noisetracker = false;
      }
      if (effect == 8) {
        facts.highest_panning = std::max(facts.highest_panning, parameter);
        if (parameter < 0x80) {
          left_panning = true;
        } else if (parameter > 0x8F && parameter != 0xA4) {
          wide_panning = true;
        }
      } else if (effect == 0xE && (parameter & 0xF0) == 0x80) {
        // E8x is brought to the scale of 8xx: E83 counts as 0x30 and reaches the panning limit,
        // E82 as 0x20 does not. It never counts as left panning, so E8x alone cannot make the
        // panning seven-bit.
        facts.highest_panning = std::max(facts.highest_panning, (parameter & 0x0F) << 4);
      }
    }
  }
  facts.seven_bit_panning =
      left_panning && !wide_panning && facts.highest_panning >= kSeparatePanning;
  return facts;
}

// What reading the patterns tells the loader.
struct PatternFacts {
  bool tempo_below_100 = false;
  bool speed_and_tempo_on_a_row = false;
  bool sample_swaps = false;
  bool breaks_with_row = false;  // a Dxx whose row is not 0
  int filter_changes = 0;
};

// Reads `stored` patterns of `read_channels` channels into loading->patterns
// (in pattern pairs, the halves of 8-channel patterns).
PatternFacts read_patterns(const OpenmptFile& file, const TagFacts& tag, bool pairs, int stored,
                           OpenmptLoading* loading) {
  // The caller must have set the channel count already, as it gives the size and the row stride of
  // the stored patterns.
  const int channels = loading->channels;
  const int read_channels = pairs ? 4 : channels;
  const std::size_t pattern_cells = 64 * static_cast<std::size_t>(channels);
  // Five halves make three pairs; the second half of the last one keeps its empty cells.
  loading->patterns.assign(static_cast<std::size_t>(pairs ? (stored + 1) / 2 : stored),
                           std::vector<std::uint32_t>(pattern_cells, 0));
  PatternFacts facts;
  // Carried from pattern to pattern in stored order, not in the order the song plays them.
  bool filter_on = false;
  std::size_t at = tag.pattern_start;
  for (int stored_pattern = 0; stored_pattern < stored; ++stored_pattern) {
    std::vector<std::uint32_t>& cells =
        loading->patterns[static_cast<std::size_t>(pairs ? stored_pattern / 2 : stored_pattern)];
    // Even halves fill channels 0 to 3, odd ones 4 to 7. In row 2, channel 1 of an odd half lands
    // in cell 2 * 8 + 4 + 1 = 21.
    const int first_channel = pairs && stored_pattern % 2 == 1 ? 4 : 0;
    std::vector<int> last_sample(static_cast<std::size_t>(channels), 0);
    std::vector<int> swaps(static_cast<std::size_t>(channels), 0);
    for (int row = 0; row < 64; ++row) {
      // Kept for one row of one stored pattern, so a speed and a tempo in different halves of a
      // pair do not meet.
      bool speed = false, tempo = false;
      for (int channel = 0; channel < read_channels; ++channel, at += kOpenmptCellSize) {
        const std::array<std::uint8_t, 4> raw = file.cell(at);
        const std::uint32_t cell = openmpt_cell(raw);
        cells[static_cast<std::size_t>(row * channels + first_channel + channel)] = cell;
        const int note = static_cast<int>(cell & 0xFF);
        const int sample = static_cast<int>(cell >> 8 & 0xFF);
        int effect = raw[2] & 0x0F;
        int parameter = raw[3];
        // This changes only what the facts are drawn from; the cell is stored already. With Fxx
        // held to 0x1F, a Startrekker module shows no tempo, and without Exx no filter change.
        if (tag.startrekker && effect == 0xE) effect = parameter = 0;
        if (tag.startrekker && effect == 0xF) parameter = std::min(parameter, 0x1F);
        if (effect == 0xF && parameter >= 0x20) {
          tempo = true;
          facts.tempo_below_100 = facts.tempo_below_100 || parameter < 100;
        } else if (effect == 0xF) {
          speed = true;
        } else if (effect == 0xD && parameter != 0) {
          facts.breaks_with_row = true;
        } else if (effect == 0xE && parameter < 0x10) {
          // An even parameter turns the filter on. As it starts off, a first E01 is no change,
          // while a first E00 is one.
          const bool on = (parameter & 1) == 0;
          if (on != filter_on) {
            filter_on = on;
            ++facts.filter_changes;
          }
        }
        const std::size_t c = static_cast<std::size_t>(channel);
        // Counts sample numbers without a note that differ from the channel's last one; the fourth
        // since a note sets the fact. After a note with sample 1, lone samples 2, 1, 2, 1 reach
        // it. A repeated number neither counts nor resets.
        if (note == 0 && sample > 0 && !pairs) {
          if (last_sample[c] > 0 && last_sample[c] != sample && ++swaps[c] >= 4) {
            facts.sample_swaps = true;
          }
        } else if (note != 0) {
          swaps[c] = 0;
        }
        // Updated after the comparison above, which needs the number that came before this cell.
        if (sample != 0) last_sample[c] = sample;
      }
      facts.speed_and_tempo_on_a_row = facts.speed_and_tempo_on_a_row || (speed && tempo);
    }
  }
  return facts;
}

// Each byte is checked to lie in the file before it is read, so a file that ends within the mark
// gives false.
bool starts_with_adpcm(const OpenmptFile& file, std::size_t at) {
  const char mark[] = "ADPCM";
  for (std::size_t i = 0; i < 5; ++i) {
    if (!file.holds(at + i, 1) || file.at(at + i) != static_cast<std::uint8_t>(mark[i])) {
      return false;
    }
  }
  return true;
}

void read_samples(const OpenmptFile& file, const RecordFacts& records, std::size_t at,
                  bool lengthen, bool noisetracker_finetunes, OpenmptLoading* loading) {
  for (const OpenmptRecord& record : records.records) {
    const int finetune =
        noisetracker_finetunes ? record.finetune_byte : record.finetune_byte & 0x0F;
    // An empty record still adds a sample, which keeps sample positions in step with record
    // numbers.
    if (record.length == 0) {
      loading->samples.push_back(openmpt_sample(file, at, 0, 0, 0, finetune, record.volume_byte));
      continue;
    }
    if (!loading->modes.delta_samples && starts_with_adpcm(file, at)) loading->adpcm = true;
    const std::size_t length = lengthen ? std::max(record.length, record.loop_end) : record.length;
    loading->samples.push_back(openmpt_sample(file, at, length, record.loop_start, record.loop_end,
                                              finetune, record.volume_byte));
    // Moves on by the record's own length even if more was read. With a length of 1000 and a loop
    // end of 1200, 1200 bytes are asked for, yet the next sample starts 1000 on, inside that
    // stretch.
    at += record.length;
  }
}

}  // namespace

std::optional<OpenmptLoading> load_tagged_as_openmpt(const OpenmptFile& file) {
  if (!file.holds(kTagAt, 4)) return std::nullopt;
  const std::array<std::uint8_t, 4> tag = file.cell(kTagAt);
  const std::optional<TagFacts> facts = tag_facts(tag);
  if (!facts || facts->channels < 1 || facts->channels > kMostChannels) return std::nullopt;
  const bool mk = tag_is(tag, "M.K.");
  const bool hmnt = tag_is(tag, "M&K!") || tag_is(tag, "FEST");
  const RecordFacts records = record_facts(file, facts->channels);
  if (records.invalid_bytes > facts->invalid_bytes_allowed) return std::nullopt;

  OpenmptLoading loading;
  loading.reader = OpenmptReader::kTagged;
  std::array<std::uint8_t, kOpenmptOrderTableSize> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = file.at(kSongLengthAt + 2 + i);
  const int restart_byte = file.at(kSongLengthAt + 1);
  // Only a candidate so far: it hands the announced bytes to the pattern count, and is confirmed
  // below if that count comes to eight channels.
  const bool maybe_mods_grave = mk && records.mods_grave_records && restart_byte == 0;
  const int orders = song_orders(file, table);
  const OpenmptPatternCount count =
      openmpt_pattern_count(file, table, orders, records.sample_bytes, facts->pattern_start,
                            facts->channels, maybe_mods_grave ? records.announced_bytes : 0, false);
  // From here on the count's channels hold, not the tag's, since the two can differ.
  loading.channels = count.channels;
  const bool mods_grave = maybe_mods_grave && count.channels == 8;
  const bool multichannel = facts->multichannel || mods_grave;
  const bool pairs = facts->startrekker && facts->channels == 8;
  loading.orders = count.orders;
  // The orders number stored halves, while the patterns are kept as pairs: entries 6 and 7 both
  // become 3.
  if (pairs) {
    for (int& entry : loading.orders) entry /= 2;
  }
  // With 20 orders a restart of 19 is kept and 20 becomes 0. In four channels 0x78 is dropped even
  // if the song is long enough to have that order.
  const bool restart_ignored =
      restart_byte > orders - 1 || (restart_byte == kNoiseTrackerRestart && count.channels == 4);
  loading.restart = restart_ignored ? 0 : restart_byte;

  // The first look: skipped for a module that its tag or records already
  // call NoiseTracker's.
  const bool noisetracker_tag = facts->noisetracker && !(!hmnt && records.long_sample);
  // If the scan is skipped, these defaults stand: Amiga notes only, NoiseTracker, and no panning
  // seen.
  ScanFacts scan;
  scan.noisetracker = true;
  if (!noisetracker_tag) {
    scan = scan_cells(file, facts->pattern_start, count.patterns, mk);
    loading.scanned_cells = static_cast<std::size_t>(count.patterns) * 256;
  }
  const PatternFacts patterns =
      read_patterns(file, *facts, pairs, count.patterns + (pairs ? 1 : 0), &loading);

  OpenmptModes& modes = loading.modes;
  const bool protracker_tag = mk || tag_is(tag, "M!K!") || tag_is(tag, "PATT");
  if (scan.only_amiga_notes && !records.one_shot_record && protracker_tag) {
    modes.protracker = true;
    modes.sample_swap = true;
    // A highest panning of 0x2F still lets panning be ignored; 0x30 keeps it, and then one-shot
    // loops stay off too.
    if (scan.highest_panning < kSeparatePanning) {
      modes.ignore_panning = true;
      modes.one_shot_loops = restart_byte != kScreamTrackerRestart;
    }
  }
  modes.sample_swap = modes.sample_swap || patterns.sample_swaps;
  modes.amiga_resampler = scan.only_amiga_notes && !multichannel && patterns.filter_changes < 7;
  modes.tremolo_ramp = multichannel || mk;
  modes.ignore_panning = modes.ignore_panning || facts->inconexia;
  modes.vblank = facts->startrekker;
  modes.may_take_vblank = mk && patterns.tempo_below_100 && !patterns.speed_and_tempo_on_a_row;
  modes.breaks_to_row_zero = scan.noisetracker && patterns.breaks_with_row;
  modes.seven_bit_panning = scan.seven_bit_panning;
  modes.startrekker_effects = facts->startrekker;
  modes.noisetracker_finetunes = hmnt;
  // Has to be set before the samples are read, as it turns off the search for the ADPCM mark.
  modes.delta_samples = facts->inconexia;

  // Samples run on to their loop's end in an M.K. module of Amiga notes.
  const bool lengthens = mk && scan.only_amiga_notes && !records.empty_with_volume;
  // Must equal the number of patterns read above, or the samples would start at the wrong byte.
  // Ten 4-channel patterns of four-byte cells from 1084 put them at 1084 + 10 * 4 * 64 * 4 =
  // 11324.
  const int stored = count.patterns + (pairs ? 1 : 0);
  const std::size_t samples_at =
      facts->pattern_start + static_cast<std::size_t>(stored) *
                                 static_cast<std::size_t>(pairs ? 4 : count.channels) * 64 *
                                 kOpenmptCellSize;
  read_samples(file, records, samples_at, lengthens, hmnt, &loading);
  return loading;
}

}  // namespace vandrel

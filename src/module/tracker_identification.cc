// libxmp's and libopenmpt's readings of a module's kind.
#include "module/tracker_identification.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "module/instrument_record.h"
#include "module/module_header.h"
#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// Some values share one printed name and are kept apart because the tests treat them differently:
// kProbablyNoisetracker and kNoisetracker both read "Noisetracker", but the effects test in
// xmp_tracker applies to the first alone.
enum class Xmp {
  kProtracker,
  kNoisetracker,
  kProbablyNoisetracker,
  kSoundtracker,
  kFastTracker,
  kFastTracker2,
  kOctalyser,
  kTakeTracker,
  kDigitalTracker,
  kModsGrave,
  kScreamTracker3,
  kOpenmpt,
  kSoftwareVisions,
  kConvertedSt,
  kConverted,
  kClone,
  kUnknownConverted,
  kUnknown,
};

// M.K., 6CHN and 8CHN are the tags that leave the decision to header_tracker, which gets the value
// here as its starting answer.
struct XmpTag {
  std::string_view magic;
  bool detected;  // the tag alone decides, before the header tests
  Xmp tracker;
};

// libxmp 4.5's table of tags.
constexpr std::array<XmpTag, 18> kXmpTags{{
    {"M.K.", false, Xmp::kProtracker},
    {"M!K!", true, Xmp::kProtracker},
    {"M&K!", true, Xmp::kNoisetracker},
    {"N.T.", true, Xmp::kNoisetracker},
    {"6CHN", false, Xmp::kFastTracker},
    {"8CHN", false, Xmp::kFastTracker},
    {"CD61", true, Xmp::kOctalyser},
    {"CD81", true, Xmp::kOctalyser},
    {"TDZ1", true, Xmp::kTakeTracker},
    {"TDZ2", true, Xmp::kTakeTracker},
    {"TDZ3", true, Xmp::kTakeTracker},
    {"TDZ4", true, Xmp::kTakeTracker},
    {"FA04", true, Xmp::kDigitalTracker},
    {"FA06", true, Xmp::kDigitalTracker},
    {"FA08", true, Xmp::kDigitalTracker},
    {".M.K", true, Xmp::kSoftwareVisions},
    {"LARD", true, Xmp::kUnknown},
    {"NSMS", true, Xmp::kUnknown},
}};

std::string_view xmp_name(Xmp tracker) {
  switch (tracker) {
    case Xmp::kProtracker:
      return "Protracker";
    case Xmp::kNoisetracker:
    case Xmp::kProbablyNoisetracker:
      return "Noisetracker";
    case Xmp::kSoundtracker:
      return "Soundtracker";
    case Xmp::kFastTracker:
    case Xmp::kFastTracker2:
      return "Fast Tracker";
    case Xmp::kTakeTracker:
      return "Take Tracker";
    case Xmp::kOctalyser:
      return "Octalyser";
    case Xmp::kDigitalTracker:
      return "Digital Tracker";
    case Xmp::kModsGrave:
      return "Mod's Grave";
    case Xmp::kScreamTracker3:
      return "Scream Tracker";
    case Xmp::kConvertedSt:
    case Xmp::kConverted:
      return "Converted";
    case Xmp::kClone:
      return "Protracker clone";
    case Xmp::kOpenmpt:
      return "OpenMPT";
    // kSoftwareVisions, kUnknownConverted and kUnknown end here, so a module tagged .M.K reads
    // "Unknown tracker .M.K".
    default:
      return "Unknown tracker";
  }
}

// The fields of an instrument record that libxmp's tests read, in words.
struct XmpRecord {
  std::array<std::uint8_t, kRecordNameSize> name;
  std::size_t size;
  int volume;
  std::size_t loop_size;
};

// "st-01:" and the like: Soundtracker's disk names.
bool soundtracker_name(const std::array<std::uint8_t, kRecordNameSize>& s) {
  // The bytes are unsigned, so isdigit gets no negative value, for which its behaviour is
  // undefined.
  const auto digit = [](std::uint8_t c) { return std::isdigit(c) != 0; };
  return (s[0] == 's' || s[0] == 'S') && (s[1] == 't' || s[1] == 'T') && s[2] == '-' &&
         s[5] == ':' && digit(s[3]) && digit(s[4]);
}

// libxmp's tests of the header for modules whose tag does not decide.
Xmp header_tracker(const std::array<XmpRecord, kTaggedInstruments>& ins, int restart, int patterns,
                   int channels, Xmp tracker) {
  // Both flags are gathered over the whole table first, since the restart tests and the sample
  // tests below both need them.
  bool loop_0 = false, volume_in_empty = false;
  for (const XmpRecord& record : ins) {
    loop_0 = loop_0 || record.loop_size == 0;
    volume_in_empty = volume_in_empty || (record.size == 0 && record.volume > 0);
  }
  // The order of these tests counts: a restart byte equal to the pattern count wins over its
  // special values, so 0x78 in a module of 120 patterns is handled here. This branch and the one
  // below 0x7F set a provisional answer and go on to the sample tests; the others return at once.
  if (restart == patterns) {
    tracker = channels == 4 ? Xmp::kSoundtracker : Xmp::kUnknown;
  } else if (restart == 0x78) {
    return channels == 4 ? Xmp::kProbablyNoisetracker : Xmp::kUnknown;
  } else if (restart < 0x7F) {
    tracker = channels == 4 && !volume_in_empty ? Xmp::kNoisetracker : Xmp::kUnknown;
  } else if (restart == 0x7F) {
    if (channels != 4) return Xmp::kScreamTracker3;
    // With four channels and no loop of size 0, the tag's own tracker stands.
    return loop_0 ? Xmp::kClone : tracker;
  } else {
    return Xmp::kUnknown;
  }
  bool st_names = false;
  for (const XmpRecord& record : ins) st_names = st_names || soundtracker_name(record.name);
  if (!loop_0) {
    for (const XmpRecord& record : ins) {
      // A one-word sample at volume 0 decides before the disk names do, so a table with both reads
      // as converted.
      if (record.size == 1 && record.volume == 0) return Xmp::kConverted;
    }
    // Disk names keep the answer that the restart byte gave and skip the tests below.
    if (st_names) return tracker;
    for (const XmpRecord& record : ins) {
      // The first empty record with a loop of one word decides; when there is none, the channel
      // count alone does, after the loop.
      if (record.size != 0 || record.loop_size != 1) continue;
      if (channels == 4) return volume_in_empty ? Xmp::kOpenmpt : Xmp::kNoisetracker;
      return channels == 6 || channels == 8 ? Xmp::kOctalyser : Xmp::kUnknown;
    }
    if (channels == 4) return Xmp::kProtracker;
    return channels == 6 || channels == 8 ? Xmp::kFastTracker : Xmp::kUnknown;
  }
  // From here on some record has a loop of size 0. Index 15 is instrument 16: when the records
  // from there on have no name and no length, and the fifteenth is named like a Soundtracker disk,
  // the table looks like one of 15 instruments carried into 31 records.
  bool later_records = false;
  for (std::size_t i = 15; i < ins.size(); ++i) {
    later_records = later_records || ins[i].name[0] != 0 || ins[i].size > 0;
  }
  if (!later_records && soundtracker_name(ins[14].name)) return Xmp::kConvertedSt;
  if (st_names) return Xmp::kUnknownConverted;
  if (channels == 4 || channels == 6 || channels == 8) return Xmp::kFastTracker;
  return Xmp::kUnknown;
}

std::size_t word_at(const ModuleImage& image, std::size_t offset) {
  // High byte first: 0x12 followed by 0x34 gives 0x1234.
  return static_cast<std::size_t>(image.byte(offset)) << 8 | image.byte(offset + 1);
}

std::string_view tag_of(const ModuleLayout& layout) {
  // The view points into the layout's own tag bytes, so the layout must outlive it.
  return {reinterpret_cast<const char*>(layout.tag.data()), layout.tag.size()};
}

bool outside_xmp_range(std::span<const std::uint8_t, 4> cell) {
  return !xmp_period_in_range(cell_period(cell));
}

// Effects that Noisetracker has not: a module libxmp takes for one of its
// probably stops being one at the first.
bool unlike_noisetracker(std::span<const std::uint8_t, 4> cell) {
  const int effect = cell_effect(cell);
  // Effects 7, 8 and 9 count, and E with a parameter above 1: E01 passes, E11 does not.
  return (effect > 6 && effect < 10) || (effect == 0xE && cell_parameter(cell) > 1);
}

// True when the patterns' pass can still change `tracker`: once none of
// its rules applies, the later patterns are not read.
bool pass_may_change(Xmp tracker, int restart) {
  // An unknown module stays in the pass only with restart byte 127, because the one change left to
  // it is to Scream Tracker.
  return tracker == Xmp::kProtracker || tracker == Xmp::kNoisetracker ||
         tracker == Xmp::kProbablyNoisetracker || tracker == Xmp::kSoundtracker ||
         (tracker == Xmp::kUnknown && restart == 0x7F);
}

}  // namespace

bool xmp_periods_in_range(const ModuleImage& image, const ModuleLayout& layout) {
  for (int pattern = 0; pattern < layout.patterns; ++pattern) {
    if (any_cell(pattern_cells(image, layout, pattern), outside_xmp_range)) return false;
  }
  return true;
}

bool limited_like_protracker(const ModuleImage& image, const ModuleLayout& layout) {
  const std::string_view tag = tag_of(layout);
  if (layout.instruments != kTaggedInstruments || (tag != "M.K." && tag != "M!K!")) return false;
  for (int number = 1; number <= layout.instruments; ++number) {
    const InstrumentRecord record = read_instrument_record(image, layout, number);
    // Empty records are passed over, so a loop length of 0 counts against the module only where
    // there is a sample.
    if (record.length != 0 && record.loop_length == 0) return false;
  }
  return true;
}

std::optional<std::string> xmp_tracker(const ModuleImage& image, const ModuleLayout& layout) {
  if (layout.instruments != kTaggedInstruments || layout.container != ModuleContainer::None) {
    return std::nullopt;
  }
  const std::string_view magic = tag_of(layout);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  Xmp tracker = Xmp::kUnknown;
  // Stays true for the tags matched by their digits below, so those modules skip the header tests.
  // 6CHN and 8CHN are in the table and are found there first, with detected false.
  bool detected = true;
  int channels = layout.channels;
  if (const auto* tag = std::find_if(kXmpTags.begin(), kXmpTags.end(),
                                     [&](const XmpTag& t) { return t.magic == magic; });
      tag != kXmpTags.end()) {
    tracker = tag->tracker;
    detected = tag->detected;
  } else if ((magic.substr(2) == "CH" && digit(magic[0]) && digit(magic[1])) ||
             (magic.substr(1) == "CHN" && digit(magic[0]))) {
    // Five channels under 5CHN give Take Tracker, ten under 10CH give Fast Tracker.
    tracker = channels % 2 == 1 ? Xmp::kTakeTracker : Xmp::kFastTracker2;
  } else {
    return std::nullopt;
  }
  std::array<XmpRecord, kTaggedInstruments> ins{};
  for (int number = 1; number <= kTaggedInstruments; ++number) {
    const std::size_t at = header_field_at(layout, instrument_record_at(number));
    XmpRecord& record = ins[static_cast<std::size_t>(number - 1)];
    for (std::size_t i = 0; i < kRecordNameSize; ++i) record.name[i] = image.byte(at + i);
    record.size = word_at(image, at + kRecordLengthOffset);
    record.volume = image.byte(at + kRecordVolumeOffset);
    record.loop_size = word_at(image, at + kRecordLoopLengthOffset);
    // 0x8000 words are 65536 bytes. One sample this long overrides the tag and, through detected,
    // the header tests; the patterns' pass leaves kOpenmpt as it is too.
    if (record.size >= 0x8000) {
      tracker = Xmp::kOpenmpt;
      detected = true;
    }
  }
  const int restart = image.byte(header_field_at(layout, restart_byte_at(kTaggedInstruments)));
  const std::size_t module_size = image.size() - layout.module_offset;
  if (!detected) {
    if (magic == "M.K." && channels == 8) {
      tracker = Xmp::kModsGrave;  // the Mod's Grave layout: M.K. with 8 channels
    } else if (magic == "M.K." &&
               pattern_data_at(kTaggedInstruments) + layout.patterns * 0x400 == module_size) {
      tracker = Xmp::kProtracker;  // a song file, with no samples
    } else {
      tracker = header_tracker(ins, restart, layout.patterns, channels, tracker);
    }
  }
  // The patterns' pass: any period outside 108..907 so far makes a
  // ProTracker-like module an unknown one, and an unknown one with restart
  // byte 127 a Scream Tracker one from the next pattern on.
  bool out_of_range = false;
  for (int pattern = 0; pattern < layout.patterns && pass_may_change(tracker, restart); ++pattern) {
    const std::span<const std::uint8_t> cells = pattern_cells(image, layout, pattern);
    // kProbablyNoisetracker comes from restart byte 0x78, so a module made unknown here cannot
    // become a Scream Tracker one, and the pass ends after this pattern.
    if (tracker == Xmp::kProbablyNoisetracker && any_cell(cells, unlike_noisetracker)) {
      tracker = Xmp::kUnknown;
    }
    out_of_range = out_of_range || any_cell(cells, outside_xmp_range);
    if (!out_of_range) continue;
    // This test stands before the one that makes a module unknown, so both cannot happen in one
    // pattern. An M.K. module that starts the pass as kProtracker with restart byte 127 and a
    // period of 1000 in its first pattern ends as unknown if that is its one pattern, and as
    // Scream Tracker if a second follows.
    if (tracker == Xmp::kUnknown && restart == 0x7F) tracker = Xmp::kScreamTracker3;
    if (tracker == Xmp::kProtracker || tracker == Xmp::kNoisetracker ||
        tracker == Xmp::kProbablyNoisetracker || tracker == Xmp::kSoundtracker) {
      tracker = Xmp::kUnknown;
    }
  }
  std::string name(xmp_name(tracker));
  // Mod's Grave is named without its tag; other names carry it, as in "Noisetracker M.K.".
  if (tracker != Xmp::kModsGrave) name += " " + std::string(magic);
  return name;
}

std::optional<OpenmptReading> openmpt_reading(const ModuleImage& image,
                                              const ModuleLayout& layout) {
  const std::string_view magic = tag_of(layout);
  if (layout.instruments != kTaggedInstruments ||
      (magic != "M.K." && magic != "M!K!" && magic != "PATT")) {
    return std::nullopt;
  }
  const int restart = image.byte(header_field_at(layout, restart_byte_at(kTaggedInstruments)));
  // A module tagged PATT is not limited and has no Scream Tracker header, so it gets kGeneric
  // below without its patterns being read.
  const bool limited = limited_like_protracker(image, layout);
  const bool scream_tracker_header = restart == 0x7F && magic == "M.K.";
  // The notes choose between two readings only where the header allows one.
  if (!limited && !scream_tracker_header) return OpenmptReading::kGeneric;
  bool only_amiga_notes = true;
  for (int pattern = 0; pattern < layout.patterns && only_amiga_notes; ++pattern) {
    only_amiga_notes =
        !any_cell(pattern_cells(image, layout, pattern), [](std::span<const std::uint8_t, 4> cell) {
          // The range here works out as 111..881, narrower than libxmp's 108..907: period 907
          // passes there and fails here.
          return !openmpt_amiga_period(cell_period(cell));
        });
  }
  // When the header allows both readings, the notes pick one: ProTracker's limits if every period
  // passes, Scream Tracker if one fails. When it allows one, notes that speak against it lead to
  // kGeneric.
  if (only_amiga_notes && limited) return OpenmptReading::kProTrackerLimits;
  if (!only_amiga_notes && scream_tracker_header) return OpenmptReading::kScreamTracker;
  return OpenmptReading::kGeneric;
}

}  // namespace vandrel

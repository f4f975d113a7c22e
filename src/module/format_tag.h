// The format tags at bytes 1080..1083 that trackers of the four-byte-cell
// family write, and what each says about the layout: the tracker family,
// the channel count, how patterns are stored and where their data begins.
#ifndef VANDREL_MODULE_FORMAT_TAG_H_
#define VANDREL_MODULE_FORMAT_TAG_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "module/module_header.h"

namespace vandrel {

using FormatTag = std::array<std::uint8_t, kTagSize>;

// The trackers whose files are told apart: by their tag, or, for Mod's
// Grave and the untagged Soundtracker modules, by other rules of detection.
enum class TrackerFamily {
  ProTracker,      // M.K., M!K!, PATT, NSMS, LARD
  NoiseTracker,    // N.T., M&K!, FEST
  Oktalyzer,       // OKTA, OCTA
  Octalyser,       // CD61, CD81
  Startrekker,     // FLT4..FLT9, EXO4, EXO8
  TakeTracker,     // TDZ1..TDZ9
  DigitalTracker,  // FA04..FA08
  Multichannel,    // 1CHN..9CHN, 10CH..32CH, 10CN..32CN
  ModsGrave,       // M.K. with the sizes of an 8-channel module
  Soundtracker,    // no tag, 15 instruments
};

// The layout facts one tag gives.
struct TagFormat {
  TrackerFamily family;
  int channels;                     // 1..32
  std::size_t bytes_after_tag = 0;  // before the pattern data; passed through unchanged
  // Each 8-channel pattern is stored as two 4-channel patterns (channels
  // 1-4, then 5-8), and the order table names pattern k by the number 2k.
  bool pattern_pairs = false;
};

// The format a tag names, or nothing for bytes that are no tag of the
// family (the file then has no tag and 15 instruments). Letter case counts.
std::optional<TagFormat> tag_format(const FormatTag& tag);

// The family's name as users know it: "Startrekker", "Mod's Grave".
std::string_view family_name(TrackerFamily family);

}  // namespace vandrel

#endif  // VANDREL_MODULE_FORMAT_TAG_H_

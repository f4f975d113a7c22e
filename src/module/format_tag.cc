// The tag table, one function per tracker family. Comparisons are exact
// byte comparisons; a digit is an ASCII digit.
#include "module/format_tag.h"

#include <cstring>
#include <initializer_list>

namespace vandrel {
namespace {

constexpr int kPairedChannels = 8;
// Digital Tracker writes four bytes (00 40 00 00) between the tag and the
// pattern data.
constexpr std::size_t kDigitalTrackerExtraBytes = 4;

// Byte-exact comparison of the tag bytes from `first` with `text`.
bool tag_has(const FormatTag& tag, std::size_t first, const char* text) {
  return std::memcmp(tag.data() + first, text, std::strlen(text)) == 0;
}

bool tag_is_one_of(const FormatTag& tag, std::initializer_list<const char*> tags) {
  for (const char* four : tags) {
    if (tag_has(tag, 0, four)) return true;
  }
  return false;
}

// The value of an ASCII digit within lo..hi, or -1 for any other byte.
int digit_in(std::uint8_t byte, int lo, int hi) {
  const int value = byte - '0';
  return value >= lo && value <= hi ? value : -1;
}

std::optional<TagFormat> protracker_tag(const FormatTag& tag) {
  if (!tag_is_one_of(tag, {"M.K.", "M!K!", "PATT", "NSMS", "LARD"})) return std::nullopt;
  return TagFormat{TrackerFamily::ProTracker, 4};
}

std::optional<TagFormat> noisetracker_tag(const FormatTag& tag) {
  if (!tag_is_one_of(tag, {"N.T.", "M&K!", "FEST"})) return std::nullopt;
  return TagFormat{TrackerFamily::NoiseTracker, 4};
}

std::optional<TagFormat> oktalyzer_tag(const FormatTag& tag) {
  if (!tag_is_one_of(tag, {"OKTA", "OCTA"})) return std::nullopt;
  return TagFormat{TrackerFamily::Oktalyzer, 8};
}

// "CD61" and "CD81": the third byte is the channel count.
std::optional<TagFormat> octalyser_tag(const FormatTag& tag) {
  if (!tag_is_one_of(tag, {"CD61", "CD81"})) return std::nullopt;
  return TagFormat{TrackerFamily::Octalyser, tag[2] - '0'};
}

// "FLT" with 4..9 channels, "EXO" with 4 or 8; eight channels are stored
// as pattern pairs.
std::optional<TagFormat> startrekker_tag(const FormatTag& tag) {
  int channels = -1;
  if (tag_has(tag, 0, "FLT")) channels = digit_in(tag[3], 4, 9);
  if (tag_has(tag, 0, "EXO") && (tag[3] == '4' || tag[3] == '8')) channels = tag[3] - '0';
  if (channels < 0) return std::nullopt;
  return TagFormat{TrackerFamily::Startrekker, channels, 0, channels == kPairedChannels};
}

std::optional<TagFormat> taketracker_tag(const FormatTag& tag) {
  if (!tag_has(tag, 0, "TDZ")) return std::nullopt;
  const int channels = digit_in(tag[3], 1, 9);
  if (channels < 0) return std::nullopt;
  return TagFormat{TrackerFamily::TakeTracker, channels};
}

std::optional<TagFormat> digital_tracker_tag(const FormatTag& tag) {
  if (!tag_has(tag, 0, "FA0")) return std::nullopt;
  const int channels = digit_in(tag[3], 4, 8);
  if (channels < 0) return std::nullopt;
  return TagFormat{TrackerFamily::DigitalTracker, channels, kDigitalTrackerExtraBytes};
}

// A digit 1..9 and "CHN", or two digits forming 10..32 and "CH" or "CN".
std::optional<TagFormat> multichannel_tag(const FormatTag& tag) {
  if (tag_has(tag, 1, "CHN")) {
    const int channels = digit_in(tag[0], 1, 9);
    if (channels > 0) return TagFormat{TrackerFamily::Multichannel, channels};
  }
  if (tag_has(tag, 2, "CH") || tag_has(tag, 2, "CN")) {
    const int tens = digit_in(tag[0], 1, 3);
    const int ones = digit_in(tag[1], 0, tens == 3 ? 2 : 9);
    if (tens > 0 && ones >= 0) return TagFormat{TrackerFamily::Multichannel, tens * 10 + ones};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TagFormat> tag_format(const FormatTag& tag) {
  for (const auto family :
       {protracker_tag, noisetracker_tag, oktalyzer_tag, octalyser_tag, startrekker_tag,
        taketracker_tag, digital_tracker_tag, multichannel_tag}) {
    if (const auto format = family(tag)) return format;
  }
  return std::nullopt;
}

std::string_view family_name(TrackerFamily family) {
  switch (family) {
    case TrackerFamily::ProTracker:
      return "ProTracker";
    case TrackerFamily::NoiseTracker:
      return "NoiseTracker";
    case TrackerFamily::Oktalyzer:
      return "Oktalyzer";
    case TrackerFamily::Octalyser:
      return "Octalyser";
    case TrackerFamily::Startrekker:
      return "Startrekker";
    case TrackerFamily::TakeTracker:
      return "TakeTracker";
    case TrackerFamily::DigitalTracker:
      return "Digital Tracker";
    case TrackerFamily::Multichannel:
      return "Multichannel tracker";
    case TrackerFamily::ModsGrave:
      return "Mod's Grave";
    case TrackerFamily::Soundtracker:
      return "Soundtracker";
  }
  return {};
}

}  // namespace vandrel

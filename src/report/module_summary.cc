// Summary lines; the tag bytes are printed raw, one character each.
#include "report/module_summary.h"

#include "module/pattern_grid.h"

namespace vandrel {

// Puts a ModuleLayout into words: module_summary() gives a fixed block of lines,
// format_description() builds one phrase piece by piece, and container_note() tells where a
// contained module lies. The last two share chunk_place() and the container's name, so both word
// the place alike. The layout is only read.
std::string module_summary(const ModuleLayout& layout) {
  std::string text = " - channels: " + std::to_string(layout.channels);
  if (layout.instruments == 31) {
    text += " (id \"";
    for (const std::uint8_t byte : layout.tag) text.push_back(static_cast<char>(byte));
    text += "\")";
  }
  text += "\n - instruments: " + std::to_string(layout.instruments);
  text += "\n - patterns: " + std::to_string(layout.patterns) + "\n";
  return text;
}

namespace {

constexpr std::string_view kProTracker36Iff = "ProTracker 3.6 (IFF)";

std::string chunk_place(std::size_t module_offset) {
  return "the PTDT chunk from byte " + std::to_string(module_offset);
}

}  // namespace

std::string format_description(const ModuleLayout& layout) {
  const bool contained = layout.container == ModuleContainer::ProTracker36Iff;
  std::string text = std::string(contained ? kProTracker36Iff : family_name(layout.family)) + " " +
                     std::to_string(layout.channels) + "-channel (";
  // A module without a tag ends here, so the remarks below on pairs, extra bytes and the container
  // are made for tagged modules only.
  if (layout.instruments != kTaggedInstruments) return text + "no tag, 15 instruments)";
  text.append(layout.tag.begin(), layout.tag.end());
  if (layout.family == TrackerFamily::ModsGrave) text += ", sized for 8 channels";
  if (!rows_are_contiguous(layout)) text += ", patterns stored as pairs";
  // The distance from where a tagged header would end to where the pattern data starts: 0 adds
  // nothing, 4 adds ", 4 bytes after the tag".
  if (const std::size_t extra = layout.pattern_data_offset -
                                header_field_at(layout, pattern_data_at(kTaggedInstruments))) {
    text += ", " + std::to_string(extra) + " bytes after the tag";
  }
  if (contained) text += ", in " + chunk_place(layout.module_offset);
  return text + ")";
}

std::string container_note(std::size_t module_offset) {
  return std::string(kProTracker36Iff) + ": the module in " + chunk_place(module_offset) +
         " is converted where it lies; the other chunks and every chunk size stay as they are";
}

}  // namespace vandrel

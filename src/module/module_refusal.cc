// The checks after detection, in the order they are made.
#include "module/module_refusal.h"

#include "module/foreign/foreign_format.h"
#include "module/order_table.h"
#include "module/pattern_grid.h"
#include "module/protracker36_iff.h"
#include "module/tagged_header.h"
#include "module/untagged_header.h"

namespace vandrel {
namespace {

using Reason = std::optional<std::string>;

// Four printable characters other than spaces: bytes that were meant as a
// tag, though none this converter knows.
bool looks_like_a_tag(const FormatTag& tag) {
  for (const std::uint8_t byte : tag) {
    if (byte <= ' ' || byte >= 0x7F) return false;
  }
  return true;
}

// A neighbour's signature refuses a module file before the family's rules
// are tried; the reason is the neighbour's name, which refusal_text words
// in full.
Reason neighbour_reason(const ModuleImage& image, const ModuleLayout& layout) {
  if (layout.container != ModuleContainer::None) return std::nullopt;
  const std::optional<ForeignFormat> format =
      neighbour_format(image, layout.instruments == kTaggedInstruments);
  if (!format) return std::nullopt;
  return std::string(format->what);
}

Reason untagged_reason(const ModuleImage& image, const ModuleLayout& layout) {
  const std::optional<UntaggedHeaderFault> fault = untagged_header_fault(image, layout);
  if (!fault) return std::nullopt;
  if (fault->rule == UntaggedHeaderRule::CellSampleAbove15 && looks_like_a_tag(layout.tag)) {
    return "unknown format tag \"" + std::string(layout.tag.begin(), layout.tag.end()) +
           "\" at byte 1080";
  }
  return "no format tag, and the header does not look like a 15-instrument module's (" +
         describe_fault(*fault) + ")";
}

// Checked once the file is known to hold the layout's patterns.
Reason untagged_patterns_reason(const ModuleImage& image, const ModuleLayout& layout) {
  if (layout.instruments != kUntaggedInstruments) return std::nullopt;
  const std::optional<UntaggedHeaderFault> fault = untagged_pattern_fault(image);
  if (!fault) return std::nullopt;
  return "no format tag, and the patterns do not look like a 15-instrument module's (" +
         describe_fault(*fault) + ")";
}

Reason tagged_reason(const ModuleImage& image, const ModuleLayout& layout) {
  const int values = out_of_range_record_values(image, layout);
  if (values <= kMaxOutOfRangeRecordValues) return std::nullopt;
  return "the sample table does not look like a module's: " + std::to_string(values) +
         " out-of-range volumes, finetunes and loop starts, more than " +
         std::to_string(kMaxOutOfRangeRecordValues);
}

// Pattern pairs are named by even numbers; an odd largest entry means the
// order table, or the file, is damaged.
Reason pairs_reason(const ModuleImage& image, const ModuleLayout& layout) {
  if (!layout.pattern_pairs) return std::nullopt;
  const int entry = deciding_order_entry(image, layout);
  if (entry < 0 || entry % 2 == 0) return std::nullopt;
  return "the order table names pattern " + std::to_string(entry) + ", but \"" +
         std::string(layout.tag.begin(), layout.tag.end()) +
         "\" modules store their patterns in pairs named by even numbers";
}

Reason grid_reason(const ModuleImage& image, const ModuleLayout& layout) {
  if (!image_holds_grid(image, layout)) {
    return "the patterns it announces need " + std::to_string(grid_end(layout)) +
           " bytes, the file has " + std::to_string(image.size());
  }
  if (grid_end(layout) <= layout.chunk_end) return std::nullopt;
  return "the patterns it announces end at byte " + std::to_string(grid_end(layout)) +
         ", past the end of its PTDT chunk at byte " + std::to_string(layout.chunk_end);
}

// ProTracker 3.6 saves 31-instrument modules only; without a tag, the
// chunk holds something else.
Reason container_reason(const ModuleLayout& layout) {
  if (layout.container == ModuleContainer::None || layout.instruments == kTaggedInstruments) {
    return std::nullopt;
  }
  return "a ProTracker 3.6 file whose PTDT chunk holds no module: no format tag at byte " +
         std::to_string(header_field_at(layout, kTagOffset));
}

}  // namespace

std::string missing_header_reason(const ModuleImage& image) {
  const std::string needed = " bytes of " + std::to_string(kMinimumImageSize);
  if (!is_protracker36_iff(image)) {
    return "shorter than a module header: " + std::to_string(image.size()) + needed;
  }
  const std::optional<ModuleChunk> chunk = find_module_chunk(image);
  if (!chunk) return "a ProTracker 3.6 file without a PTDT chunk, which would hold the module";
  return "a ProTracker 3.6 file whose PTDT chunk, from byte " + std::to_string(chunk->data_offset) +
         ", is shorter than a module header: " + std::to_string(image.size() - chunk->data_offset) +
         needed;
}

std::optional<std::string> refusal_reason(const ModuleImage& image, const ModuleLayout& layout) {
  if (Reason container = container_reason(layout)) return container;
  if (Reason neighbour = neighbour_reason(image, layout)) return neighbour;
  const Reason header = layout.instruments == kUntaggedInstruments ? untagged_reason(image, layout)
                                                                   : tagged_reason(image, layout);
  if (header) return header;
  if (Reason pairs = pairs_reason(image, layout)) return pairs;
  if (Reason grid = grid_reason(image, layout)) return grid;
  return untagged_patterns_reason(image, layout);
}

}  // namespace vandrel

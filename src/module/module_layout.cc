// Format detection: the tag, the Mod's Grave rules for M.K. modules, then
// the pattern count from the order table.
#include "module/module_layout.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "module/hidden_patterns.h"
#include "module/instrument_record.h"
#include "module/order_table.h"
#include "module/protracker36_iff.h"
#include "module/stray_cells.h"

namespace vandrel {
namespace {

// Mod's Grave writes converted 669 modules as 8-channel modules with the
// M.K. tag. They have no finetunes, full volume for every sample, a restart
// byte of 0, and a size that fits 8 channels exactly; and where a 4-channel
// module's samples would begin, their patterns go on.
constexpr int kModsGraveChannels = 8;
constexpr int kModsGraveVolume = 64;
constexpr int kMaxStrayCellsAfterFourChannels = 16;

bool records_fit_mods_grave(const ModuleImage& image, const ModuleLayout& layout) {
  for (int number = 1; number <= layout.instruments; ++number) {
    const InstrumentRecord record = read_instrument_record(image, layout, number);
    if (record.finetune_byte != 0) return false;
    if (record.length != 0 && record.volume != kModsGraveVolume) return false;
  }
  return true;
}

// The size is that of 8-channel patterns up to the largest entry below 128,
// and the first pattern after those of 4 channels has at most 16 cells that
// name a sample above 31.
bool stored_as_mods_grave(const ModuleImage& image, ModuleLayout layout) {
  layout.channels = kModsGraveChannels;
  layout.patterns = patterns_up_to(layout, read_order_entries(image, layout).largest_below_junk);
  if (even_module_end(image, layout) != announced_module_size(image, layout)) return false;
  const std::optional<int> stray =
      stray_cells(image,
                  layout.pattern_data_offset +
                      static_cast<std::size_t>(layout.patterns) * kFourChannelPatternBytes,
                  SampleLimit::k31);
  return stray && *stray <= kMaxStrayCellsAfterFourChannels;
}

bool is_mods_grave(const ModuleImage& image, const ModuleLayout& layout) {
  return std::memcmp(layout.tag.data(), "M.K.", kTagSize) == 0 &&
         image.byte(header_field_at(layout, restart_byte_at(layout.instruments))) == 0 &&
         records_fit_mods_grave(image, layout) && stored_as_mods_grave(image, layout);
}

// Where the module begins, when the file holds one: at byte 0, or at the
// data of a ProTracker 3.6 file's PTDT chunk.
std::optional<ModuleChunk> module_chunk(const ModuleImage& image) {
  if (is_protracker36_iff(image)) return find_module_chunk(image);
  return ModuleChunk{0, image.size()};
}

}  // namespace

bool image_holds_header(const ModuleImage& image) {
  const std::optional<ModuleChunk> chunk = module_chunk(image);
  return chunk && image.holds(chunk->data_offset, kMinimumImageSize);
}

std::size_t even_module_end(const ModuleImage& image, const ModuleLayout& layout) {
  return layout.module_offset + ((image.size() - layout.module_offset) & ~std::size_t{1});
}

ModuleLayout detect_layout(const ModuleImage& image) {
  assert(image_holds_header(image));
  ModuleLayout layout;
  const ModuleChunk chunk = *module_chunk(image);
  if (is_protracker36_iff(image)) layout.container = ModuleContainer::ProTracker36Iff;
  layout.module_offset = chunk.data_offset;
  layout.chunk_end = chunk.end;
  const auto tag_bytes = image.range(header_field_at(layout, kTagOffset), kTagSize);
  std::copy(tag_bytes.begin(), tag_bytes.end(), layout.tag.begin());

  // Without a known tag the module has 15 records and 4 channels.
  const std::optional<TagFormat> format = tag_format(layout.tag);
  layout.family = format ? format->family : TrackerFamily::Soundtracker;
  layout.channels = format ? format->channels : 4;
  layout.instruments = format ? kTaggedInstruments : kUntaggedInstruments;
  layout.pattern_pairs = format && format->pattern_pairs;
  layout.order_table_offset = header_field_at(layout, order_table_at(layout.instruments));
  layout.pattern_data_offset = header_field_at(
      layout, pattern_data_at(layout.instruments) + (format ? format->bytes_after_tag : 0));
  if (is_mods_grave(image, layout)) {
    layout.family = TrackerFamily::ModsGrave;
    layout.channels = kModsGraveChannels;
  }
  layout.patterns = patterns_up_to(layout, deciding_order_entry(image, layout));
  if (!format && layout.container == ModuleContainer::None) {
    const int stored = patterns_without_hidden(image, layout);
    layout.hidden_patterns = layout.patterns - stored;
    layout.patterns = stored;
  }
  return layout;
}

}  // namespace vandrel

// A row is read whole only where the remap moved some channel's global
// effect so that the row's effects may come in another order: elsewhere
// the output's global effects are the source's, in the same channels.
#include "analysis/reordered_effects.h"

#include <algorithm>
#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

constexpr int kNoGlobalEffect = -1;

// The cell's global effect as 0xCPP (E6x and EEx whole), or kNoGlobalEffect.
int global_effect(std::span<const std::uint8_t, 4> cell) {
  const int effect = cell_effect(cell);
  const int parameter = cell_parameter(cell);
  const bool global = effect == 0xB || effect == 0xD || effect == 0xF ||
                      (effect == 0xE && ((parameter >> 4) == 0x6 || (parameter >> 4) == 0xE));
  return global ? effect << 8 | parameter : kNoGlobalEffect;
}

// The global effects of some of a row's channels, in channel order.
struct RowEffects {
  std::size_t count = 0;
  std::array<int, kMaxChannels> effects{};

  std::span<const int> all() const { return std::span(effects).first(count); }
};

// Those of channels first..last of a row.
RowEffects row_effects(const RowCells& cells, int first, int last) {
  RowEffects found;
  for (int channel = first; channel <= last; ++channel) {
    const int effect = global_effect(cells[channel]);
    if (effect != kNoGlobalEffect) found.effects[found.count++] = effect;
  }
  return found;
}

bool same_order(const RowEffects& a, const RowEffects& b) {
  const auto one = a.all();
  const auto other = b.all();
  return std::equal(one.begin(), one.end(), other.begin(), other.end());
}

// The same effects in any order.
bool same_effects(RowEffects a, RowEffects b) {
  std::sort(a.effects.begin(), a.effects.begin() + static_cast<std::ptrdiff_t>(a.count));
  std::sort(b.effects.begin(), b.effects.begin() + static_cast<std::ptrdiff_t>(b.count));
  return same_order(a, b);
}

// The output channels that take another source channel's cells.
struct MovedChannels {
  int count = 0;
  std::array<int, kMaxChannels> channels{};
};

MovedChannels moved_channels(const ChannelConversion& remap, int channels) {
  MovedChannels moved;
  for (int channel = 0; channel < channels; ++channel) {
    if (remap.channel_map[static_cast<std::size_t>(channel)] != channel) {
      moved.channels[static_cast<std::size_t>(moved.count++)] = channel;
    }
  }
  return moved;
}

// True when two runs of cells' global effects (kNoGlobalEffect where a
// cell has none) hold the same effects in the same order.
bool same_in_order(std::span<const int> a, std::span<const int> b) {
  std::size_t i = 0, j = 0;
  while (true) {
    while (i < a.size() && a[i] == kNoGlobalEffect) ++i;
    while (j < b.size() && b[j] == kNoGlobalEffect) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

// False when the output holds the row's global effects as the source does.
// Only the moved channels can hold other ones, and where those of a run of
// neighbouring channels changed, the source's and the output's effects of
// the run are compared: when every run gives the same, so does the row.
bool may_differ(const RowCells& source, const RowCells& output, const MovedChannels& moved) {
  std::array<int, kMaxChannels> before, after;  // by moved channel, the first moved.count
  for (int i = 0; i < moved.count; ++i) {
    const int channel = moved.channels[static_cast<std::size_t>(i)];
    before[static_cast<std::size_t>(i)] = global_effect(source[channel]);
    after[static_cast<std::size_t>(i)] = global_effect(output[channel]);
  }
  const auto changed = [&](int i) {
    return before[static_cast<std::size_t>(i)] != after[static_cast<std::size_t>(i)];
  };
  for (int i = 0; i < moved.count;) {
    if (!changed(i)) {
      ++i;
      continue;
    }
    int end = i + 1;  // of the run
    while (end < moved.count &&
           moved.channels[static_cast<std::size_t>(end)] ==
               moved.channels[static_cast<std::size_t>(end - 1)] + 1 &&
           changed(end)) {
      ++end;
    }
    const std::size_t first = static_cast<std::size_t>(i),
                      count = static_cast<std::size_t>(end - i);
    if (!same_in_order(std::span(before).subspan(first, count),
                       std::span(after).subspan(first, count))) {
      return true;
    }
    i = end;
  }
  return false;
}

}  // namespace

std::optional<GlobalEffectsReordered> reordered_effects(const ModuleImage& source,
                                                        const ModuleImage& output,
                                                        const ModuleLayout& layout,
                                                        const ChannelConversion& remap) {
  const MovedChannels moved = moved_channels(remap, layout.channels);
  const ChannelOffsets channels = channel_offsets(layout);
  GlobalEffectsReordered found;
  for (std::size_t row = 0; row < row_count(layout) && moved.count != 0; ++row) {
    const RowCells source_cells(source, layout, channels, row);
    const RowCells output_cells(output, layout, channels, row);
    if (!may_differ(source_cells, output_cells, moved)) continue;
    const RowEffects before = row_effects(source_cells, 0, layout.channels - 1);
    const RowEffects after = row_effects(output_cells, 0, layout.channels - 1);
    if (before.count < 2 || same_order(before, after) || !same_effects(before, after)) continue;
    if (found.rows < found.first.size()) {
      GlobalEffectsReordered::Row& named = found.first[found.rows];
      const CellPlace place = cell_place(row, 0);
      named.pattern = place.pattern;
      named.row = place.row;
      named.effects = before.count;
      named.before = before.effects;
      named.after = after.effects;
    }
    ++found.rows;
  }
  if (found.rows == 0) return std::nullopt;
  return found;
}

}  // namespace vandrel

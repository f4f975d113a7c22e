// Addressing of the pattern grid: every stored pattern's 64 rows numbered
// across patterns, each row `channels` four-byte cells, channel 0 first. A
// row's cells are stored together, except in pattern pairs, where channels
// 0-3 and 4-7 of a row lie in the two 4-channel halves of its pattern.
#ifndef VANDREL_MODULE_PATTERN_GRID_H_
#define VANDREL_MODULE_PATTERN_GRID_H_

#include <array>
#include <cstddef>

#include "findings/finding.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "module/pattern_cell.h"

namespace vandrel {

inline constexpr int kRowsPerPattern = 64;
inline constexpr std::size_t kCellSize = 4;
inline constexpr int kMinChannels = 1;
inline constexpr int kMaxChannels = 32;

inline std::size_t row_count(const ModuleLayout& layout) {
  return static_cast<std::size_t>(layout.patterns) * kRowsPerPattern;
}

// The bytes of one grid row's cells, stored as one run unless in pattern
// pairs.
inline std::size_t row_size(const ModuleLayout& layout) {
  return static_cast<std::size_t>(layout.channels) * kCellSize;
}

// True when each grid row's cells are stored as one run, row after row.
inline bool rows_are_contiguous(const ModuleLayout& layout) { return !layout.pattern_pairs; }

// The channels of a pattern-pair half.
inline constexpr int kPairHalfChannels = 4;

// A cell lies at its row's offset plus its channel's, in either storage:
// in pattern pairs, pattern p is stored as 4-channel patterns 2p (channels
// 0-3) and 2p + 1 (channels 4-7), and a row's offset is that of its first
// half.
// REQUIRES: row < row_count(layout)
inline std::size_t row_offset(const ModuleLayout& layout, std::size_t row) {
  if (rows_are_contiguous(layout)) return layout.pattern_data_offset + row * row_size(layout);
  const std::size_t stored_row =
      row / kRowsPerPattern * 2 * kRowsPerPattern + row % kRowsPerPattern;
  return layout.pattern_data_offset + stored_row * kPairHalfChannels * kCellSize;
}

// REQUIRES: channel < layout.channels
inline std::size_t channel_offset(const ModuleLayout& layout, int channel) {
  const std::size_t at = static_cast<std::size_t>(channel);
  if (rows_are_contiguous(layout)) return at * kCellSize;
  constexpr std::size_t kHalfPatternBytes = kRowsPerPattern * kPairHalfChannels * kCellSize;
  return at / kPairHalfChannels * kHalfPatternBytes + at % kPairHalfChannels * kCellSize;
}

// REQUIRES: row < row_count(layout), channel < layout.channels
inline std::size_t cell_offset(const ModuleLayout& layout, std::size_t row, int channel) {
  if (rows_are_contiguous(layout)) {
    return layout.pattern_data_offset +
           (row * static_cast<std::size_t>(layout.channels) + static_cast<std::size_t>(channel)) *
               kCellSize;
  }
  return row_offset(layout, row) + channel_offset(layout, channel);
}

// The channel offsets of every channel of the layout, for walks that take
// row after row.
using ChannelOffsets = std::array<std::size_t, kMaxChannels>;

inline ChannelOffsets channel_offsets(const ModuleLayout& layout) {
  ChannelOffsets offsets{};
  for (int channel = 0; channel < layout.channels; ++channel) {
    offsets[static_cast<std::size_t>(channel)] = channel_offset(layout, channel);
  }
  return offsets;
}

// The cells of one grid row of an image, for reading only, by channel; the
// image and the offsets must outlive it.
class RowCells {
 public:
  // REQUIRES: image_holds_grid(image, layout), row < row_count(layout),
  //           channels as channel_offsets(layout) gives them
  RowCells(const ModuleImage& image, const ModuleLayout& layout, const ChannelOffsets& channels,
           std::size_t row)
      : image_(image), channels_(channels), at_(row_offset(layout, row)) {}

  // REQUIRES: channel < layout.channels
  std::span<const std::uint8_t, 4> operator[](int channel) const {
    return image_.range(at_ + channels_[static_cast<std::size_t>(channel)], kCellSize)
        .first<kCellSize>();
  }

 private:
  const ModuleImage& image_;
  const ChannelOffsets& channels_;
  std::size_t at_;
};

// One past the last byte of the pattern data the layout announces.
inline std::size_t grid_end(const ModuleLayout& layout) {
  return layout.pattern_data_offset + row_count(layout) * row_size(layout);
}

// REQUIRES: image_holds_grid(image, layout), row < row_count(layout),
//           channel < layout.channels
inline PatternCell cell_at(ModuleImage& image, const ModuleLayout& layout, std::size_t row,
                           int channel) {
  return PatternCell(image.range(cell_offset(layout, row, channel), kCellSize).first<4>());
}

// The four bytes of a cell, for reading only.
// REQUIRES: as for cell_at
inline std::span<const std::uint8_t, 4> cell_bytes(const ModuleImage& image,
                                                   const ModuleLayout& layout, std::size_t row,
                                                   int channel) {
  return image.range(cell_offset(layout, row, channel), kCellSize).first<4>();
}

// REQUIRES: image_holds_grid(image, layout), pattern < layout.patterns
// The bytes of a stored pattern's cells, both halves of it in pattern
// pairs: every cell of the pattern once, though not in row order there.
inline std::span<const std::uint8_t> pattern_cells(const ModuleImage& image,
                                                   const ModuleLayout& layout, int pattern) {
  const std::size_t bytes = kRowsPerPattern * row_size(layout);
  return image.range(layout.pattern_data_offset + static_cast<std::size_t>(pattern) * bytes, bytes);
}

// REQUIRES: cells.size() is a multiple of kCellSize
// True when test(cell_bytes) holds for one of the cells, tried in storage
// order up to the first that passes it.
template <typename Test>
bool any_cell(std::span<const std::uint8_t> cells, Test&& test) {
  for (std::size_t at = 0; at < cells.size(); at += kCellSize) {
    if (test(cells.subspan(at).first<kCellSize>())) return true;
  }
  return false;
}

// The place of the cell of grid row `row` and channel `channel`.
inline CellPlace cell_place(std::size_t row, int channel) {
  return CellPlace{row / kRowsPerPattern, static_cast<int>(row % kRowsPerPattern), channel};
}

// True when the image holds all the pattern data the layout announces.
inline bool image_holds_grid(const ModuleImage& image, const ModuleLayout& layout) {
  return image.size() >= grid_end(layout);
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_PATTERN_GRID_H_

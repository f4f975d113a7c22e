// The layout of a module (where it lies in the file, tracker family,
// channel and instrument counts, pattern count, how patterns are stored and
// where the order table and pattern data begin), detected from its format
// tag, its header and its size.
#ifndef VANDREL_MODULE_MODULE_LAYOUT_H_
#define VANDREL_MODULE_MODULE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/format_tag.h"
#include "module/module_header.h"
#include "module/module_image.h"

namespace vandrel {

// What holds the module: nothing (a module file), or the IFF file of
// ProTracker 3.6 (see protracker36_iff.h).
enum class ModuleContainer { None, ProTracker36Iff };

struct ModuleLayout {
  ModuleContainer container = ModuleContainer::None;
  // The file offset of the module's first byte: 0 for a module file, the
  // PTDT chunk's data in a container. Every offset below counts from the
  // file's start, and header fields lie at this offset plus theirs in
  // module_header.h.
  std::size_t module_offset = 0;
  // In a container, one past the last byte of the chunk that holds the
  // module, as its size says; the module's patterns must end before it.
  std::size_t chunk_end = 0;
  FormatTag tag{};  // module bytes 1080..1083
  TrackerFamily family = TrackerFamily::ProTracker;
  int channels = 4;                      // 1..32
  int instruments = kTaggedInstruments;  // 15 or 31
  int patterns = 1;                      // 0..256, of `channels` channels each
  // Patterns that only order entries past the song's end name, left out of
  // `patterns` for the file holds no pattern where the first of them would
  // lie (see hidden_patterns.h).
  int hidden_patterns = 0;
  std::size_t order_table_offset = order_table_at(kTaggedInstruments);
  std::size_t pattern_data_offset = pattern_data_at(kTaggedInstruments);
  // Each 8-channel pattern is stored as two 4-channel patterns, channels
  // 0-3 first (see format_tag.h); grid rows are then not contiguous.
  bool pattern_pairs = false;
};

// True when the image reaches past the module's format tag, so
// detect_layout may run: a module file at least as long as a header, or a
// ProTracker 3.6 file whose PTDT chunk is found and holds a header.
bool image_holds_header(const ModuleImage& image);

// The file offset of the header field `offset` bytes into the module.
inline std::size_t header_field_at(const ModuleLayout& layout, std::size_t offset) {
  return layout.module_offset + offset;
}

// REQUIRES: image_holds_header(image)
// The end of the file as compared with the end the header announces: the
// bytes from the module's start are counted rounded down to even, since
// some files carry one byte more than their parts.
std::size_t even_module_end(const ModuleImage& image, const ModuleLayout& layout);

// REQUIRES: image_holds_header(image)
// Never fails: bytes that are no known tag give the 15-instrument,
// 4-channel layout. Reads the header (for a ProTracker 3.6 file, the chunk
// headers before PTDT and the module's header), takes the file's size from
// image.size(), and reads one pattern's bytes where the header leaves the
// layout open. An M.K. module with the header, size and pattern data of a
// Mod's Grave module is taken as one (8 channels). The pattern count
// follows order_table.h, and for a 15-instrument module file
// hidden_patterns.h.
ModuleLayout detect_layout(const ModuleImage& image);

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_LAYOUT_H_

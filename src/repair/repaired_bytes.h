// The output of a repair as it is made: the source's bytes with the edits
// of the repairs made so far, each edit kept with the source bytes it took
// the place of, so that the changes can be given in the source's terms
// (the receipt), whatever the edits did to the length before them.
#ifndef VANDREL_REPAIR_REPAIRED_BYTES_H_
#define VANDREL_REPAIR_REPAIRED_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "repair/repair_kind.h"
#include "repair/repair_note.h"

namespace vandrel {

// `count` bytes from `offset` on (of the bytes as they stand) replaced by
// `bytes`: a change of the same length, a removal or an insertion.
struct ByteEdit {
  std::size_t offset = 0;
  std::size_t count = 0;
  std::vector<std::uint8_t> bytes;
  RepairKind kind = RepairKind::kLoopPastEnd;
  RepairPlace place;
};

// One change of the output against the source: `before` (the source's
// bytes from `offset` on) became `after` (the output's from
// `output_offset` on). Of the same length, every byte differs.
struct ByteChange {
  std::size_t offset = 0;
  std::size_t output_offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
  RepairKind kind = RepairKind::kLoopPastEnd;
  RepairPlace place;
};

// REQUIRES: edits in rising order of offset, none overlapping another,
//           each inside `bytes`
// The bytes with the edits made.
std::vector<std::uint8_t> edited_bytes(std::span<const std::uint8_t> bytes,
                                       std::span<const ByteEdit> edits);

class RepairedBytes {
 public:
  // REQUIRES: `source` outlives this
  explicit RepairedBytes(std::span<const std::uint8_t> source);

  // The output as it stands.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // REQUIRES: as for edited_bytes, of bytes()
  // Makes the edits; an edit that reaches into an earlier one's bytes
  // takes that one in, with its kind and place.
  void apply(std::span<const ByteEdit> edits);

  // Every change in rising order of offset: an edit of the same length
  // as its change of each run of bytes that differ, any other as one
  // change without the bytes it keeps at its ends.
  std::vector<ByteChange> changes() const;

 private:
  // Output bytes [out_begin, out_end) took the place of source bytes
  // [source_begin, source_end).
  struct Piece {
    std::size_t out_begin = 0, out_end = 0;
    std::size_t source_begin = 0, source_end = 0;
    RepairKind kind = RepairKind::kLoopPastEnd;
    RepairPlace place;
  };

  std::span<const std::uint8_t> source_;
  std::vector<std::uint8_t> bytes_;
  std::vector<Piece> pieces_;  // in rising order, none overlapping
};

}  // namespace vandrel

#endif  // VANDREL_REPAIR_REPAIRED_BYTES_H_

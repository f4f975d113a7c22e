// Pieces of the output that took the place of source bytes, kept in step
// with the output as edits are made, and read back as changes.
#include "repair/repaired_bytes.h"

#include <algorithm>
#include <optional>

namespace vandrel {

std::vector<std::uint8_t> edited_bytes(std::span<const std::uint8_t> bytes,
                                       std::span<const ByteEdit> edits) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  for (const ByteEdit& edit : edits) {
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(edit.offset));
    out.insert(out.end(), edit.bytes.begin(), edit.bytes.end());
    at = edit.offset + edit.count;
  }
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return out;
}

RepairedBytes::RepairedBytes(std::span<const std::uint8_t> source)
    : source_(source), bytes_(source.begin(), source.end()) {}

namespace {

// Whether an edit of [begin, end) reaches into a piece of output bytes
// [piece_begin, piece_end): they share bytes, or one of them is empty and
// lies inside the other.
bool reaches(std::size_t begin, std::size_t end, std::size_t piece_begin, std::size_t piece_end) {
  if (piece_begin == piece_end) return begin < piece_begin && piece_begin < end;
  if (begin == end) return piece_begin < begin && begin < piece_end;
  return piece_begin < end && piece_end > begin;
}

// Whether a piece of output bytes [piece_begin, piece_end) comes before an
// edit from `begin` on: it ends there at the latest, and an empty piece at
// `begin` comes first.
bool ends_before(std::size_t piece_begin, std::size_t piece_end, std::size_t begin) {
  return piece_end < begin ||
         (piece_end == begin && (piece_begin < begin || piece_begin == piece_end));
}

}  // namespace

void RepairedBytes::apply(std::span<const ByteEdit> edits) {
  std::vector<Piece> pieces;
  std::size_t next = 0;  // the next old piece
  // The last old piece passed, for the source place of output bytes after it.
  std::size_t passed_out_end = 0, passed_source_end = 0;
  const auto source_of = [&](std::size_t out) { return out - passed_out_end + passed_source_end; };
  const auto pass = [&](const Piece& piece) {
    passed_out_end = piece.out_end;
    passed_source_end = piece.source_end;
  };
  std::ptrdiff_t shift = 0;  // new output offsets less old ones, after the pieces pushed
  const auto push = [&](Piece piece, std::ptrdiff_t grown) {
    piece.out_begin =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.out_begin) + shift);
    piece.out_end =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.out_end) + shift + grown);
    pieces.push_back(piece);
    shift += grown;
  };
  // The new piece being made, in old offsets, and how much longer its edits
  // made it; an edit that reaches into it joins it.
  std::optional<Piece> open;
  std::ptrdiff_t open_grown = 0;
  for (const ByteEdit& edit : edits) {
    const std::size_t begin = edit.offset, end = edit.offset + edit.count;
    if (open && !reaches(begin, end, open->out_begin, open->out_end)) {
      push(*open, open_grown);
      open.reset();
    }
    while (next < pieces_.size() &&
           ends_before(pieces_[next].out_begin, pieces_[next].out_end, begin)) {
      push(pieces_[next], 0);
      pass(pieces_[next]);
      ++next;
    }
    if (!open) {
      open = Piece{begin, end, source_of(begin), 0, edit.kind, edit.place};
      open_grown = 0;
      if (next < pieces_.size() && pieces_[next].out_begin < begin &&
          reaches(begin, end, pieces_[next].out_begin, pieces_[next].out_end)) {
        open->out_begin = pieces_[next].out_begin;
        open->source_begin = pieces_[next].source_begin;
      }
    }
    open->kind = edit.kind;
    open->place = edit.place;
    open->out_end = std::max(open->out_end, end);
    while (next < pieces_.size() &&
           reaches(begin, end, pieces_[next].out_begin, pieces_[next].out_end)) {
      open->out_end = std::max(open->out_end, pieces_[next].out_end);
      pass(pieces_[next]);
      ++next;
    }
    open->source_end = source_of(open->out_end);
    open_grown +=
        static_cast<std::ptrdiff_t>(edit.bytes.size()) - static_cast<std::ptrdiff_t>(edit.count);
  }
  if (open) push(*open, open_grown);
  for (; next < pieces_.size(); ++next) push(pieces_[next], 0);
  bytes_ = edited_bytes(bytes_, edits);
  pieces_ = std::move(pieces);
}

std::vector<ByteChange> RepairedBytes::changes() const {
  std::vector<ByteChange> changes;
  const auto add = [&](const Piece& piece, std::size_t source_begin, std::size_t source_end,
                       std::size_t out_begin, std::size_t out_end) {
    if (source_begin == source_end && out_begin == out_end) return;
    changes.push_back(
        {source_begin, out_begin,
         std::vector<std::uint8_t>(source_.begin() + static_cast<std::ptrdiff_t>(source_begin),
                                   source_.begin() + static_cast<std::ptrdiff_t>(source_end)),
         std::vector<std::uint8_t>(bytes_.begin() + static_cast<std::ptrdiff_t>(out_begin),
                                   bytes_.begin() + static_cast<std::ptrdiff_t>(out_end)),
         piece.kind, piece.place});
  };
  for (const Piece& piece : pieces_) {
    const std::size_t before = piece.source_end - piece.source_begin;
    const std::size_t after = piece.out_end - piece.out_begin;
    const auto differs = [&](std::size_t i, std::size_t j) {
      return source_[piece.source_begin + i] != bytes_[piece.out_begin + j];
    };
    if (before == after) {
      for (std::size_t i = 0; i < before;) {
        if (!differs(i, i)) {
          ++i;
          continue;
        }
        std::size_t run = i;
        while (run < before && differs(run, run)) ++run;
        add(piece, piece.source_begin + i, piece.source_begin + run, piece.out_begin + i,
            piece.out_begin + run);
        i = run;
      }
      continue;
    }
    // The bytes both sides begin and end with stay.
    std::size_t head = 0;
    while (head < std::min(before, after) && !differs(head, head)) ++head;
    std::size_t tail = 0;
    while (tail < std::min(before, after) - head && !differs(before - 1 - tail, after - 1 - tail)) {
      ++tail;
    }
    add(piece, piece.source_begin + head, piece.source_end - tail, piece.out_begin + head,
        piece.out_end - tail);
  }
  return changes;
}

}  // namespace vandrel

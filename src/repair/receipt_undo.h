// Undoing a repair by its receipt (report/repair_receipt.h): the receipt
// read back, and the source put back together from the output, byte for
// byte, once the file is known to be that output.
#ifndef VANDREL_REPAIR_RECEIPT_UNDO_H_
#define VANDREL_REPAIR_RECEIPT_UNDO_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// What a receipt's "receipt" member holds.
inline constexpr std::string_view kReceiptMark = "vandrel --repair";

// What undoing needs of a receipt.
struct Receipt {
  struct File {
    std::size_t size = 0;
    std::string sha256;  // 64 lower-case hexadecimal digits
  };
  File source, output;
  struct Change {
    std::size_t offset = 0;         // in the source
    std::size_t output_offset = 0;  // in the output
    std::vector<std::uint8_t> before, after;
  };
  std::vector<Change> changes;  // in rising order of offset, none overlapping
};

// Reads the receipt `text` into *receipt. Returns false, with *problem
// saying why, for text that is no JSON, no receipt of a repair, or one
// whose changes do not make its output's size from its source's.
bool read_receipt(std::string_view text, Receipt* receipt, std::string* problem);

// The source of `receipt` made from `file` into *source. Returns false,
// with *problem saying why, when `file` is not the receipt's output (its
// size or SHA-256 differ) or the changes do not give back a file of the
// source's SHA-256.
bool undo_repair(const Receipt& receipt, std::span<const std::uint8_t> file,
                 std::vector<std::uint8_t>* source, std::string* problem);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_RECEIPT_UNDO_H_

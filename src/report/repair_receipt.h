// The receipt of a repair, the JSON document that --repair writes with
// --receipt and prints with --json: the tool's version, the size and
// SHA-256 of the source and of the output, every change (the source's
// offset and bytes, the output's offset and bytes, the kind and place, and
// the bytes removed or added where the length changed), and every repair
// made or left undone in words. --undo reads it back (repair/receipt_undo.h).
#ifndef VANDREL_REPORT_REPAIR_RECEIPT_H_
#define VANDREL_REPORT_REPAIR_RECEIPT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "repair/receipt_undo.h"
#include "repair/repair_plan.h"

namespace vandrel {

// REQUIRES: `result` is repair_module's for the module `source`
// The receipt, one line of JSON.
std::string repair_receipt_json(std::span<const std::uint8_t> source, const RepairResult& result);

}  // namespace vandrel

#endif  // VANDREL_REPORT_REPAIR_RECEIPT_H_

// A repair of a module: each kind's rule in turn, each of its units made
// where it keeps the music as libopenmpt plays the file (openmpt_loading.h)
// and the module as this tool reads it, or where the user asks for it; the
// output, what was done and left undone, and the changes in the source's
// terms for the receipt.
#ifndef VANDREL_REPAIR_REPAIR_PLAN_H_
#define VANDREL_REPAIR_REPAIR_PLAN_H_

#include <vector>

#include "module/module_image.h"
#include "repair/repair_kind.h"
#include "repair/repair_note.h"
#include "repair/repaired_bytes.h"

namespace vandrel {

// What the user asks of a repair.
struct RepairRequest {
  RepairKinds only;  // the kinds to look at; none named: every kind
  // Kinds to make also where they are not made by default: the kinds only
  // asked for, and repairs that change what libopenmpt plays. They are
  // looked at whatever `only` says.
  RepairKinds also;

  bool looks_at(RepairKind kind) const { return only.empty() || only.has(kind) || also.has(kind); }
};

struct RepairResult {
  // What each repair did or left undone, in the order of the kinds.
  std::vector<RepairNote> notes;
  std::vector<std::uint8_t> output;  // the source itself when nothing was changed
  std::vector<ByteChange> changes;   // in rising order of offset
};

// REQUIRES: `image` holds a whole module that describe_module accepts
RepairResult repair_module(const ModuleImage& image, const RepairRequest& request);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_REPAIR_PLAN_H_

// The two loaders tried in libopenmpt's order, and the comparison of what
// they load.
#include "repair/openmpt_loading.h"

#include "repair/openmpt_reading.h"

namespace vandrel {

// The tagged loader gets the file first, and the untagged one sees it only when the first refuses;
// when both refuse, the default loading says kNone. Two such results then go to
// openmpt_difference, which stops at the first aspect that differs. Songs are compared there by
// the cells each order leads to, so patterns may be numbered differently and still match.
OpenmptLoading load_as_openmpt(std::span<const std::uint8_t> file) {
  const OpenmptFile bytes(file);
  if (std::optional<OpenmptLoading> tagged = load_tagged_as_openmpt(bytes)) return *tagged;
  if (std::optional<OpenmptLoading> untagged = load_untagged_as_openmpt(bytes)) return *untagged;
  return {};
}

namespace {

// The cells that order `order` plays, or null for an entry that names no
// loaded pattern.
const std::vector<std::uint32_t>* order_cells(const OpenmptLoading& loading, std::size_t order) {
  const int pattern = loading.orders[order];
  if (pattern < 0 || pattern >= static_cast<int>(loading.patterns.size())) return nullptr;
  return &loading.patterns[static_cast<std::size_t>(pattern)];
}

bool same_song(const OpenmptLoading& a, const OpenmptLoading& b) {
  if (a.orders.size() != b.orders.size()) return false;
  for (std::size_t order = 0; order < a.orders.size(); ++order) {
    const std::vector<std::uint32_t>* one = order_cells(a, order);
    const std::vector<std::uint32_t>* other = order_cells(b, order);
    if (one == nullptr || other == nullptr) {
      // Two entries without a pattern match only when their values are equal: a skip (0xFFFE)
      // against a stop (0xFFFF) differs, as does a missing pattern against a loaded one.
      if (one != other || a.orders[order] != b.orders[order]) return false;
    } else if (*one != *other) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<OpenmptDifference> openmpt_difference(const OpenmptLoading& a,
                                                    const OpenmptLoading& b) {
  // Comes before the equality tests, so even two identical ADPCM loadings are never reported as
  // alike.
  if (a.adpcm || b.adpcm) return OpenmptDifference{OpenmptAspect::kUnmodelled};
  if (a.reader != b.reader) return OpenmptDifference{OpenmptAspect::kReader};
  if (a.reader == OpenmptReader::kNone) return std::nullopt;
  if (a.channels != b.channels) return OpenmptDifference{OpenmptAspect::kChannels};
  if (a.modes != b.modes) return OpenmptDifference{OpenmptAspect::kModes};
  if (a.restart != b.restart) return OpenmptDifference{OpenmptAspect::kRestart};
  if (!same_song(a, b)) return OpenmptDifference{OpenmptAspect::kSong};
  // Runs to the longer list's end, so a sample that only one loading has counts as a difference.
  for (std::size_t i = 0; i < a.samples.size() || i < b.samples.size(); ++i) {
    if (i >= a.samples.size() || i >= b.samples.size() || a.samples[i] != b.samples[i]) {
      return OpenmptDifference{OpenmptAspect::kSample, static_cast<int>(i) + 1};
    }
  }
  if (a.version_clues != b.version_clues) return OpenmptDifference{OpenmptAspect::kVersionClues};
  return std::nullopt;
}

}  // namespace vandrel

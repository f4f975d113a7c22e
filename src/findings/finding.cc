// The names of the kinds of findings.
#include "findings/finding.h"

#include <array>

namespace vandrel {
namespace {

// In the order of FindingValues' alternatives.
constexpr std::array<std::string_view, std::variant_size_v<FindingValues>> kKindNames = {
    "in_container",
    "hidden_patterns",
    "clamped_notes",
    "periods_between_notes",
    "whole_semitones_only",
    "flat_at_b3",
    "b0_as_c1",
    "disputed_notes",
    "sample_order",
    "unchanged_copy",
    "carried_damage",
    "global_effects_reordered",
    "tracker_changed",
    "list_line",
    "list_notes_not_shown",
    "remap_fates",
    "changed_since_converted",
    "output_changed_since_written",
    "converted_in_place_before",
    "no_conversion_record",
};

}  // namespace

std::string_view finding_kind(const Finding& finding) { return kKindNames[finding.values.index()]; }

}  // namespace vandrel

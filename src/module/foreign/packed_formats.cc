// The table of packed-module formats: each test of packer_probes.h with the
// format's name; formats whose files carry the M.K. tag refuse tagged files
// too.
#include "module/foreign/packed_formats.h"

#include "module/foreign/packer_probes.h"

namespace vandrel {
namespace {

// Stands in for kUnpackHint on the rows built by converted(), whose files are trackers' own
// modules rather than packed ones.
constexpr std::string_view kConvertHint = "convert it to a ProTracker module first";

// The default effect suits formats whose files lack the family's tag. A format whose files carry
// M.K. must pass RefusesTagged explicitly, as the Unic Tracker and NoiseRunner rows do, or its
// test would not count for a tagged file.
constexpr Signature packed(bool (*matches)(const ModuleImage&), std::string_view what,
                           SignatureEffect effect = SignatureEffect::RefusesUntagged) {
  // The braces fill Signature and the ForeignFormat inside it by position, so the fields must keep
  // their declared order. The text is held as a view, not a copy: pass string literals, which
  // outlive the table.
  return {matches, {what, kUnpackHint, effect}};
}

// Trackers whose modules the unpackers convert like packed ones.
constexpr Signature converted(bool (*matches)(const ModuleImage&), std::string_view what) {
  // There is no effect parameter here, so a tracker whose modules carry the family's tag could not
  // be added through this helper as it stands.
  return {matches, {what, kConvertHint, SignatureEffect::RefusesUntagged}};
}

// The rows follow the order in which the unpackers try their tests, so a new format goes where
// they try it, not where its name would sort. Several formats appear more than once, with a test
// for a signature or tag and another for the structure; The Player 5.0A, 6.0A and 6.1A have their
// signed rows well before their structural ones.
constexpr Signature kPackedFormats[] = {
    // With a signature.
    packed(is_ac1d_packer, "a module packed with AC1D Packer"),
    converted(is_fuchs_tracker, "a Fuchs Tracker module"),
    packed(is_fc_m_packer, "a module packed with FC-M Packer"),
    packed(is_fuzzac_packer, "a module packed with Fuzzac Packer"),
    packed(is_hornet_packer, "a module packed with Hornet Packer (HRT!)"),
    converted(is_kefrens_sound_machine, "a Kefrens Sound Machine module"),
    packed(is_module_protector_with_id, "a module packed with Module Protector (TRK1)"),
    packed(is_novotrade_packer, "a module packed with Novotrade Packer"),
    packed(is_promizer_18a, "a module packed with Promizer 1.8a"),
    packed(is_promizer_10c, "a module packed with Promizer 1.0c"),
    packed(is_prorunner_1, "a module packed with ProRunner 1.0 (SNT.)"),
    packed(is_prorunner_2, "a module packed with ProRunner 2.0 (SNT!)"),
    packed(is_pha_packer, "a module packed with Pha Packer"),
    packed(is_wanton_packer, "a module packed with Wanton Packer (WN)"),
    packed(is_unic_tracker_with_tag, "a module packed with Unic Tracker (M.K.)",
           SignatureEffect::RefusesTagged),
    packed(is_tracker_packer_3, "a module packed with Tracker Packer 3"),
    packed(is_tracker_packer_2, "a module packed with Tracker Packer 2"),
    packed(is_tracker_packer_1, "a module packed with Tracker Packer 1"),
    packed(is_skyt_packer, "a module packed with SKYT Packer"),
    packed(is_the_player_4, "a module packed with The Player 4.x"),
    packed(is_the_player_5_signed, "a module packed with The Player 5.0A (P50A)"),
    packed(is_the_player_60_signed, "a module packed with The Player 6.0A (P60A)"),
    packed(is_the_player_61_signed, "a module packed with The Player 6.1A (P61A)"),
    // Told by their structure.
    packed(is_xann_packer, "a module packed with XANN Packer"),
    packed(is_digital_illusions, "a module packed with Digital Illusions' packer"),
    packed(is_eureka_packer, "a module packed with Eureka Packer"),
    packed(is_propacker_21, "a module packed with ProPacker 2.1"),
    packed(is_propacker_30, "a module packed with ProPacker 3.0"),
    packed(is_propacker_10, "a module packed with ProPacker 1.0"),
    packed(is_the_player_50, "a module packed with The Player 5.0A"),
    packed(is_the_player_60, "a module packed with The Player 6.0A"),
    packed(is_the_player_61, "a module packed with The Player 6.1A"),
    packed(is_module_protector, "a module packed with Module Protector"),
    packed(is_noiserunner, "a module packed with NoiseRunner (M.K.)",
           SignatureEffect::RefusesTagged),
    packed(is_noisepacker_2, "a module packed with NoisePacker 2"),
    packed(is_noisepacker_1, "a module packed with NoisePacker 1"),
    packed(is_noisepacker_3, "a module packed with NoisePacker 3"),
    packed(is_zen_packer, "a module packed with Zen Packer"),
    packed(is_unic_tracker_with_empty_tag, "a module packed with Unic Tracker"),
    packed(is_unic_tracker, "a module packed with Unic Tracker"),
    packed(is_unic_tracker_2, "a module packed with Unic Tracker 2"),
    packed(is_heatseeker, "a module packed with Heatseeker"),
    packed(is_the_dark_demon, "a module packed with The Dark Demon's packer"),
    packed(is_startrekker_packer, "a module packed with Startrekker Packer"),
    converted(is_game_music_creator, "a Game Music Creator module"),
    converted(is_titanics_player, "a Titanics Player module"),
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run and
// needs no initialisation beforehand. Its length comes from the array, so adding a row changes
// nothing here.
std::span<const Signature> packed_format_signatures() { return kPackedFormats; }

}  // namespace vandrel

// The probes: the structural tests by which the players' unpackers recognise the
// packed-module formats (and the few trackers whose modules they convert
// the same way), one function per format. Each reads any image, and is
// true when the file passes the test as the players make it.
#ifndef VANDREL_MODULE_FOREIGN_PACKER_PROBES_H_
#define VANDREL_MODULE_FOREIGN_PACKER_PROBES_H_

#include "module/module_image.h"

namespace vandrel {

// Formats with a signature, in signed_packer_probes.cc.
bool is_ac1d_packer(const ModuleImage& image);
bool is_fuchs_tracker(const ModuleImage& image);
bool is_fc_m_packer(const ModuleImage& image);
bool is_fuzzac_packer(const ModuleImage& image);
bool is_hornet_packer(const ModuleImage& image);
bool is_kefrens_sound_machine(const ModuleImage& image);
bool is_module_protector_with_id(const ModuleImage& image);
bool is_novotrade_packer(const ModuleImage& image);
bool is_promizer_18a(const ModuleImage& image);
bool is_promizer_10c(const ModuleImage& image);
bool is_prorunner_1(const ModuleImage& image);
bool is_prorunner_2(const ModuleImage& image);
bool is_pha_packer(const ModuleImage& image);
bool is_wanton_packer(const ModuleImage& image);
bool is_tracker_packer_3(const ModuleImage& image);
bool is_tracker_packer_2(const ModuleImage& image);
bool is_tracker_packer_1(const ModuleImage& image);
bool is_skyt_packer(const ModuleImage& image);
bool is_the_player_4(const ModuleImage& image);
// "P50A", "P60A" and "P61A" at byte 0, which The Player writes before
// some of its modules.
bool is_the_player_5_signed(const ModuleImage& image);
bool is_the_player_60_signed(const ModuleImage& image);
bool is_the_player_61_signed(const ModuleImage& image);
// Formats told by their structure, or by the family's own tag, in
// structural_packer_probes.cc.
bool is_xann_packer(const ModuleImage& image);
bool is_digital_illusions(const ModuleImage& image);
bool is_eureka_packer(const ModuleImage& image);
bool is_propacker_21(const ModuleImage& image);
bool is_propacker_30(const ModuleImage& image);
bool is_propacker_10(const ModuleImage& image);
bool is_the_player_50(const ModuleImage& image);
bool is_the_player_60(const ModuleImage& image);
bool is_the_player_61(const ModuleImage& image);
bool is_module_protector(const ModuleImage& image);
// NoiseRunner files, which carry the M.K. tag: the unpackers' test, and the
// checks of the records by which players tell them from modules.
bool is_noiserunner(const ModuleImage& image);
bool is_noisepacker_2(const ModuleImage& image);
bool is_noisepacker_1(const ModuleImage& image);
bool is_noisepacker_3(const ModuleImage& image);
bool is_zen_packer(const ModuleImage& image);
// Unic Tracker files that carry the M.K. tag, sized as Unic Tracker stores
// them: long enough for three-byte cells, too short for four-byte ones.
bool is_unic_tracker_with_tag(const ModuleImage& image);
bool is_unic_tracker_with_empty_tag(const ModuleImage& image);
bool is_unic_tracker(const ModuleImage& image);
bool is_unic_tracker_2(const ModuleImage& image);
bool is_heatseeker(const ModuleImage& image);
bool is_the_dark_demon(const ModuleImage& image);
bool is_startrekker_packer(const ModuleImage& image);
bool is_game_music_creator(const ModuleImage& image);
bool is_titanics_player(const ModuleImage& image);

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_PACKER_PROBES_H_

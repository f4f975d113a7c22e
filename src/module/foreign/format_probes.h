// The tests by which the players tell the formats of other trackers whose
// files carry no signature, or a signature too weak alone, one function per
// format. Each reads any image, and is true when the file passes the test
// as the players make it.
#ifndef VANDREL_MODULE_FOREIGN_FORMAT_PROBES_H_
#define VANDREL_MODULE_FOREIGN_FORMAT_PROBES_H_

#include "module/module_image.h"

namespace vandrel {

// Images Music System: a header of 31 instruments laid out like the
// family's records, and 0x3C at byte 1083.
bool is_images_music_system(const ModuleImage& image);
bool is_coconizer(const ModuleImage& image);
// Magnetic Fields Packer: 31 records of 8 bytes and 0x7F at byte 249.
bool is_magnetic_fields_packer(const ModuleImage& image);
// CDFM (Composer 670): a speed, 32 sample and FM instrument records, an
// order list.
bool is_composer_670(const ModuleImage& image);
// Karl Morton's format: a "SONG" chunk whose sizes agree.
bool is_karl_morton(const ModuleImage& image);
bool is_funktracker(const ModuleImage& image);
// Liquid Tracker's older format: "NO", a title of 20 bytes without zeros,
// a pattern count and 1 to 16 channels.
bool is_liquid_tracker_no(const ModuleImage& image);
// ARC and !Spark archives: 0x1A, a method, a printable name, a size.
bool is_arc_archive(const ModuleImage& image);

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_FORMAT_PROBES_H_

// Each neighbour's file: zero bytes with the fields its test reads set to
// the smallest values that pass it, and no more, so that the file passes
// no test tried before its own.
#include "neighbour_files.h"

#include <algorithm>

namespace vandrel::tools {
namespace {

// Builds a list of small synthetic files, each paired with the name its refusal uses, any advice
// that follows it, and any player type or signature. A File starts zero-filled, its setters chain,
// and a copy of its bytes goes into a NeighbourFile, either directly or through packed(), which
// supplies the unpacking hint. Three groups are joined in a fixed order: related module and
// instrument formats, packers mostly told by a tag, and formats told by their field layout alone.
// Nothing is kept between calls, so the list is built afresh on each one.
const std::string kUnpack = "unpack it first";
const std::string kConvert = "convert it to a ProTracker module first";
const std::string kCompanion =
    "it belongs beside the module of its name, which is converted on its own";

// A zero-filled file with fields set in it.
class File {
 public:
  explicit File(std::size_t size) : bytes_(size, 0) {}
  // Only the low eight bits of the value are kept, which lets u16 pass a shifted value without
  // masking it. An offset past the end throws std::out_of_range, because at() checks it.
  File& u8(std::size_t at, int value) {
    bytes_.at(at) = static_cast<std::uint8_t>(value);
    return *this;
  }
  // Big-endian, high byte first: u16(2, 0xAC1D) puts AC at offset 2 and 1D at offset 3.
  File& u16(std::size_t at, int value) { return u8(at, value >> 8).u8(at + 1, value & 0xFF); }
  File& u32(std::size_t at, std::uint32_t value) {
    return u16(at, static_cast<int>(value >> 16)).u16(at + 2, static_cast<int>(value & 0xFFFF));
  }
  // Copies the string's full length, embedded NULs included, and adds no terminator. The range is
  // not checked here, unlike in u8, so the text must fit in the file from `at` on.
  File& text(std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
  // As with text, the caller keeps at + count within the file's size.
  File& fill(std::size_t at, std::size_t count, int value) {
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count,
                static_cast<std::uint8_t>(value));
    return *this;
  }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// For formats whose advice is to unpack. An entry with another hint, or none, is written out as a
// braced NeighbourFile instead. Leaving out the last two arguments records that the format has no
// signature.
NeighbourFile packed(const std::string& packer, const std::string& type, const File& file,
                     const std::string& signature = "", std::size_t at = 0) {
  return {"a module packed with " + packer, kUnpack, type, file.bytes(), signature, at};
}

// The Player 5.0A and 6.0A: two patterns, a sample of 100 words without a
// loop, the order list after the track table and empty cells up to the
// samples at byte 50.
File the_player(int first_order) {
  // The list sits at byte 26 because 4 header bytes and one 6-byte sample record end at 10, and
  // two patterns of four 2-byte track entries take 16 more. 0xFF at byte 27 ends the list after
  // one order.
  File file(200);
  file.u16(0, 50).u8(2, 2).u8(3, 1).u16(4, 100).u16(8, 0xFFFF);
  file.u8(26, first_order).u8(27, 0xFF);
  return file;
}

// NoisePacker: one sample of 100 words (its length field at `length_at`),
// one pattern address, 192 bytes of tracks.
File noisepacker(std::size_t length_at, int track_bytes) {
  // Returned by value, so a caller can chain further setters to turn the shared base into another
  // version's file.
  File file(400);
  file.u8(1, 0x1C).u16(2, 2).u16(6, track_bytes).u16(length_at, 100);
  return file;
}

std::vector<NeighbourFile> neighbours() {
  std::vector<NeighbourFile> files;
  files.push_back({"a Sound FX module (SONG)", "", "SoundFX v1.3/2.0",
                   File(3000).u32(0, 2000).text(60, "SONG").u16(64, 0x38E5).bytes(), "SONG", 60});
  files.push_back({"a Sound FX 2.0 module (SO31)", "", "",
                   File(3000).u32(0, 2000).text(124, "SO31").u16(128, 0x38E5).bytes(), "SO31",
                   124});
  // The explicit length 4 keeps the NUL in the recorded signature; a plain literal would give
  // three characters. In the file itself, text writes only the three letters and the zero fill
  // supplies the fourth byte.
  files.push_back({"a SoundTracker 2.6 module (MTN), its patterns stored as tracks", "",
                   "Soundtracker 2.6/Ice Tracker",
                   File(3000).u8(950, 1).u8(951, 4).text(1464, "MTN").bytes(),
                   std::string("MTN\0", 4), 1464});
  files.push_back({"an Ice Tracker module (IT10), its patterns stored as tracks", "",
                   "Soundtracker 2.6/Ice Tracker",
                   File(3000).u8(950, 1).u8(951, 4).text(1464, "IT10").bytes(), "IT10", 1464});
  // The first element spells out its pair type so that the list's element type can be deduced; the
  // remaining braces then convert to it.
  for (const auto& [signature, what] :
       {std::pair<std::string, std::string>{"ST1.2 ModuleINFO",
                                            "a Startrekker 1.2 instrument file"},
        {"ST1.3 ModuleINFO", "a Startrekker 1.3 instrument file"},
        {"AudioSculpture10", "an Audio Sculpture instrument file"}}) {
    files.push_back({what + " (" + signature + ")", kCompanion, "",
                     File(144 + 31 * 120).text(0, signature).bytes(), signature, 0});
  }
  return files;
}

std::vector<NeighbourFile> signed_packers() {
  std::vector<NeighbourFile> files;
  // The number 0xAC1D and the two-byte signature string are the same bytes, since u16 stores the
  // high byte first.
  files.push_back(packed("AC1D Packer", "AC1D Packer", File(2000).u16(2, 0xAC1D), "\xAC\x1D", 2));
  files.push_back({"a Fuchs Tracker module", kConvert, "Fuchs Tracker",
                   File(2000).u32(10, 1000).u16(14, 100).text(192, "SONG").bytes(), "SONG", 192});
  files.push_back(
      packed("FC-M Packer", "FC-M Packer", File(2000).text(0, "FC-M").u8(4, 1), "FC-M", 0));
  files.push_back(
      packed("Fuzzac Packer", "Fuzzac Packer", File(3000).text(0, "M1.0").u8(2114, 1), "M1.0", 0));
  files.push_back(
      packed("Hornet Packer (HRT!)", "Hornet Packer", File(2000).text(1080, "HRT!"), "HRT!", 1080));
  files.push_back({"a Kefrens Sound Machine module", kConvert, "Kefrens Sound Machine",
                   File(2000).text(0, "M.").u8(15, 'a').u8(512, 1).u8(513, 0xFF).bytes(), "M.", 0});
  files.push_back(packed("Module Protector (TRK1)", "Module Protector",
                         File(2000).text(0, "TRK1").u8(252, 1), "TRK1", 0));
  // The chunk tags must agree with the two sizes: 60 + 4 = 64 is where BODY stands, and 60 + 100 +
  // 8 = 168 is where SAMP stands. Changing a size means moving the tags after it.
  files.push_back(
      packed("Novotrade Packer", "Novotrade Packer",
             File(400).text(0, "MODU").u16(20, 60).text(64, "BODY").u16(28, 100).text(168, "SAMP"),
             "MODU", 0));
  // The length is given because the bytes include zeros: without it the string would end after the
  // first three.
  const std::string promizer("\x60\x38\x60\x00\x00\xA0\x60\x00\x01\x3E\x60\x00\x01\x0C\x48\xE7",
                             16);
  // This file and the next share all 16 signature bytes, so only the values from byte 21 on tell
  // the two versions apart.
  files.push_back(packed("Promizer 1.8a", "Promizer 1.8a",
                         File(5000).text(0, promizer).u8(21, 0xD2).u8(36, 0x11), promizer, 0));
  files.push_back(packed("Promizer 1.0c", "Promizer 1.0c",
                         File(5000).text(0, promizer).u8(21, 0xCE).u8(36, 0x10).u8(37, 0xFC),
                         promizer, 0));
  files.push_back(packed("ProRunner 1.0 (SNT.)", "Prorunner 1.0",
                         File(2000).text(1080, "SNT.").u8(950, 1).u8(951, 0x7F), "SNT.", 1080));
  files.push_back(
      packed("ProRunner 2.0 (SNT!)", "Prorunner 2.0", File(2000).text(0, "SNT!"), "SNT!", 0));
  File pha(2000);
  pha.u16(0, 100);
  // 0x3C0 is 960, the first byte after the table filled below: 448 + 4 * 128 = 960. The 31 records
  // of 14 bytes end at 434, so the two loops do not overlap.
  for (std::size_t i = 0; i < 31; ++i) pha.u32(14 * i + 8, 0x3C0);
  for (std::size_t i = 0; i < 128; ++i) pha.u32(448 + 4 * i, 2000);
  files.push_back(packed("Pha Packer", "Pha Packer", pha));
  files.push_back(packed("Wanton Packer (WN)", "Wanton Packer",
                         File(2000).text(1080, "WN").u8(950, 1).u8(951, 0x7F), "WN", 1080));
  // A header with one 100-word sample and a song of pattern 0, and the
  // pattern's 256 three-byte cells: the file ends where they do.
  files.push_back(packed("Unic Tracker (M.K.)", "UNIC Tracker",
                         File(1084 + 768 + 200).u16(42, 100).u8(950, 1).text(1080, "M.K.")));
  for (const auto& [signature, type] :
       {std::pair<std::string, std::string>{"CPLX_TP3", "Tracker Packer v3"},
        {"MEXX_TP2", "Tracker Packer v2"}}) {
    // substr(7) is the digit that ends the signature, so CPLX_TP3 gives "Tracker Packer 3".
    files.push_back(packed("Tracker Packer " + signature.substr(7), type,
                           File(1100).text(0, signature).u16(28, 8).u16(32, 100).u8(39, 1),
                           signature, 0));
  }
  // Shares its first four letters with MEXX_TP2, but the next four bytes hold the number 2000
  // here, so the longer signature does not match.
  files.push_back(packed("Tracker Packer 1", "Tracker Packer v1",
                         File(1100).text(0, "MEXX").u32(4, 2000).u32(28, 1000), "MEXX", 0));
  files.push_back(packed("SKYT Packer", "SKYT Packer", File(2000).text(256, "SKYT"), "SKYT", 256));
  // These three entries have the same name and player type; only the signature differs, so the
  // name alone does not identify an entry.
  for (const std::string signature : {"P40A", "P40B", "P41A"}) {
    files.push_back(
        packed("The Player 4.x", "The Player 4.x", File(2000).text(0, signature), signature, 0));
  }
  for (const auto& [signature, version] :
       {std::pair<std::string, std::string>{"P50A", "5.0A"}, {"P60A", "6.0A"}, {"P61A", "6.1A"}}) {
    files.push_back(packed("The Player " + version + " (" + signature + ")", "",
                           File(2000).text(0, signature), signature, 0));
  }
  return files;
}

// No entry here records a signature, even where the file contains a tag, as NoiseRunner's does.
// The field values and file sizes have to tell the formats apart, so changing one can turn a file
// into another format's.
std::vector<NeighbourFile> structural_packers() {
  std::vector<NeighbourFile> files;
  File xann(2200);
  xann.u8(3, 0x3C);
  // The two addresses of a 16-byte record take bytes 0 to 3 and 6 to 9 of it, leaving the two
  // bytes between them zero.
  for (std::size_t i = 0; i < 31; ++i) xann.u32(520 + 16 * i, 3000).u32(526 + 16 * i, 3000);
  files.push_back(packed("XANN Packer", "XANN Packer", xann));
  // The offsets follow from the layout: 2 + 3 * 4 = 14 bytes of header, then one 8-byte sample
  // record ending at 22. The 0xFF at byte 29 is the last byte before offset 30.
  files.push_back(
      packed("Digital Illusions' packer", "Digital Illusions",
             File(2000).u16(0, 1).u32(2, 22).u32(6, 30).u32(10, 100).u16(14, 100).u8(29, 0xFF)));
  File eureka(2000);
  eureka.u8(950, 1).u32(1080, 3000);
  // All four entries hold 1092, the first byte after themselves: 1084 + 4 * 2.
  for (std::size_t i = 0; i < 4; ++i) eureka.u16(1084 + 2 * i, 1092);
  files.push_back(packed("Eureka Packer", "Eureka Packer", eureka));
  files.push_back(
      packed("ProPacker 2.1", "ProPacker 2.1", File(1000).u16(0, 100).u8(248, 1).u32(890, 4)));
  files.push_back(packed("ProPacker 3.0", "ProPacker 3.0",
                         File(17400).u16(0, 100).u8(248, 1).u16(762, 0x4004).u32(890, 0x4008)));
  File propacker10(1100);
  propacker10.u16(0, 100).u8(248, 1);
  // 31 records of 8 bytes end at 248, so the last write covers bytes 246 and 247 and leaves the 1
  // set at byte 248 intact.
  for (std::size_t i = 0; i < 31; ++i) propacker10.u16(8 * i + 6, 1);
  files.push_back(packed("ProPacker 1.0", "ProPacker 1.0", propacker10));
  files.push_back(packed("The Player 5.0A", "The Player 5.0a", the_player(0)));
  files.push_back(packed("The Player 6.0A", "The Player 6.0a", the_player(1)));
  // Holds the same field values as the_player(1); the size of 60 bytes instead of 200 is the only
  // difference between this file and the 6.0A one.
  File player61(60);
  player61.u16(0, 50).u8(2, 2).u8(3, 1).u16(4, 100).u16(8, 0xFFFF).u8(26, 1).u8(27, 0xFF);
  files.push_back(packed("The Player 6.1A", "The Player 6.1a", player61));
  files.push_back(packed("Module Protector", "Module Protector noID",
                         File(1500).u16(0, 100).u16(6, 1).u8(248, 1)));
  // M.K. after 31 NoiseRunner records, one of 100 words, the others empty
  // with a loop of one word, as NoiseRunner writes them; record 16's
  // finetune of -72 lies where a module's seventh finetune byte would.
  File noiserunner(2108 + 200);
  // 0x10000 - 72 is 0xFFB8, the 16-bit form of -72. It starts at byte 254, which becomes 0xFF,
  // outside the 0 to 15 that a module's finetune can hold.
  noiserunner.u16(6, 100).text(1080, "M.K.").u8(950, 1).u16(16 * 15 + 14, 0x10000 - 72);
  for (std::size_t i = 0; i < 31; ++i) noiserunner.u16(16 * i + 12, 1);
  files.push_back(packed("NoiseRunner (M.K.)", "NoiseRunner", noiserunner));
  files.push_back(packed("NoisePacker 2", "NoisePacker v2", noisepacker(12, 192)));
  // Byte 40 is all that separates this file from the version 2 file above.
  files.push_back(packed("NoisePacker 1", "NoisePacker v1", noisepacker(12, 192).u8(40, 1)));
  files.push_back(
      packed("NoisePacker 3", "NoisePacker v3", noisepacker(14, 64).fill(38, 66, 0x80)));
  File zen(700);
  for (std::size_t i = 0; i < 31; ++i) zen.u32(14 + 16 * i, 600);
  // Byte 5 is a count of one, so a list of four-byte entries at 600 ends at 600 + 4 * 1 = 604,
  // where the end marker goes.
  zen.u32(0, 600).u8(5, 1).u32(604, 0xFFFFFFFF);
  files.push_back(packed("Zen Packer", "Zen Packer", zen));
  files.push_back(
      packed("Unic Tracker", "UNIC Tracker id0", File(1854 + 200).u16(42, 100).u8(950, 1)));
  // Four bytes shorter than the id0 file, the width of the tag field it lacks. The nonzero byte at
  // 1080 also sets it apart from that file, which has zeros there.
  files.push_back(packed("Unic Tracker", "UNIC Tracker noid",
                         File(1850 + 200).u16(42, 100).u8(950, 1).u8(1080, 0x01)));
  // The offsets are those of the file above less 20, the length of a module's title: 42 becomes
  // 22, 950 becomes 930 and 1850 becomes 1830.
  files.push_back(packed("Unic Tracker 2", "Unic Tracker 2",
                         File(1830 + 200).u16(22, 100).u8(930, 1).u8(1080, 0x10)));
  File heatseeker(600);
  heatseeker.u16(0, 100).u8(248, 1).u8(249, 0x7F);
  for (std::size_t track = 0; track < 4; ++track) heatseeker.u8(378 + 4 * track, 0xC0);
  files.push_back(packed("Heatseeker", "Heatseeker 1.0", heatseeker));
  File dark_demon(1800);
  // 564 is where the records end: 130 + 14 * 31. Both addresses in a record point there.
  for (std::size_t i = 0; i < 31; ++i) dark_demon.u32(130 + 14 * i, 564).u32(138 + 14 * i, 564);
  dark_demon.u16(134, 100).u8(0, 1);
  files.push_back(packed("The Dark Demon's packer", "The Dark Demon", dark_demon));
  files.push_back(packed("Startrekker Packer", "Startrekker Packer",
                         File(900).u16(268, 4).u32(784, 800).fill(788, 16, 0x80)));
  files.push_back({"a Game Music Creator module", kConvert, "Game Music Creator",
                   File(2500).u16(4, 100).u8(243, 1).u16(244, 0x400).bytes(), "", 0});
  File titanics(300);
  // The 15 records of 12 bytes end at 180, exactly where the 0xFFFF below is written.
  for (std::size_t i = 0; i < 15; ++i) titanics.u16(10 + 12 * i, 1);
  titanics.u32(0, 1000).u16(4, 100).u16(180, 0xFFFF);
  files.push_back(
      {"a Titanics Player module", kConvert, "Titanics Player", titanics.bytes(), "", 0});
  return files;
}

}  // namespace

std::vector<NeighbourFile> neighbour_files() {
  std::vector<NeighbourFile> files = neighbours();
  // The order of the groups is the order of the returned list. Both vectors are complete before
  // the first is appended.
  for (auto group : {signed_packers(), structural_packers()}) {
    files.insert(files.end(), group.begin(), group.end());
  }
  return files;
}

}  // namespace vandrel::tools

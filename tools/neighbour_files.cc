// Each neighbour's file: zero bytes with the fields its test reads set to
// the smallest values that pass it, and no more, so that the file passes
// no test tried before its own.
#include "neighbour_files.h"

#include <algorithm>

namespace vandrel::tools {
namespace {

// Hints shared by the entries below: what the user can do with a file of that kind. An entry with
// no such advice leaves its hint empty.
const std::string kUnpack = "unpack it first";
const std::string kConvert = "convert it to a ProTracker module first";
const std::string kCompanion =
    "it belongs beside the module of its name, which is converted on its own";

// A zero-filled file with fields set in it.
class File {
 public:
  // The size is part of the description, since some files here differ from another in nothing
  // else; see the 60-byte Player 6.1A. The setters write in place and never grow the file.
  explicit File(std::size_t size) : bytes_(size, 0) {}
  // Keeps the low 8 bits of the value, which lets u16 pass value >> 8 unmasked. An offset past the
  // end throws through at(). Each setter returns the file itself, so calls chain and a later one
  // overwrites an earlier one.
  File& u8(std::size_t at, int value) {
    bytes_.at(at) = static_cast<std::uint8_t>(value);
    return *this;
  }
  // High byte first: 0x38E5 is stored as 0x38, 0xE5. Little-endian fields have to be written byte
  // by byte with u8.
  File& u16(std::size_t at, int value) { return u8(at, value >> 8).u8(at + 1, value & 0xFF); }
  File& u32(std::size_t at, std::uint32_t value) {
    return u16(at, static_cast<int>(value >> 16)).u16(at + 2, static_cast<int>(value & 0xFFFF));
  }
  // Copies the string's own length, zero bytes included, and adds no terminator. The text must fit
  // between `at` and the end of the file.
  File& text(std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
  // The whole run must lie inside the file: fill(38, 66, 0x80) writes bytes 38 to 103.
  File& fill(std::size_t at, std::size_t count, int value) {
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at), count,
                static_cast<std::uint8_t>(value));
    return *this;
  }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// An entry for a packer, with the unpacking hint filled in. `at` says where the signature begins
// and has meaning only beside a signature; packers known by their structure leave both at their
// defaults.
NeighbourFile packed(const std::string& packer, const std::string& type, const File& file,
                     const std::string& signature = "", std::size_t at = 0) {
  return {"a module packed with " + packer, kUnpack, type, file.bytes(), signature, at};
}

// The Player 5.0A and 6.0A: two patterns, a sample of 100 words without a
// loop, the order list after the track table and empty cells up to the
// samples at byte 50.
File the_player(int first_order) {
  // The order list's place follows from the fields before it: 4 bytes of header, one 6-byte sample
  // record and 2 * 8 bytes of track table end at byte 26. The 0xFF after the single order closes
  // the list. The 5.0A and 6.0A files differ in `first_order` alone, 0 against 1.
  File file(200);
  file.u16(0, 50).u8(2, 2).u8(3, 1).u16(4, 100).u16(8, 0xFFFF);
  file.u8(26, first_order).u8(27, 0xFF);
  return file;
}

// NoisePacker: one sample of 100 words (its length field at `length_at`),
// one pattern address, 192 bytes of tracks.
File noisepacker(std::size_t length_at, int track_bytes) {
  // Versions 1 and 2 pass 12 and 192; version 3 has its length field two bytes later and passes 14
  // and 64.
  File file(400);
  file.u8(1, 0x1C).u16(2, 2).u16(6, track_bytes).u16(length_at, 100);
  return file;
}

// Images Music System: one sample of 4 words, a song of pattern 0, 0x3C
// at byte 1083, and the pattern's 256 three-byte cells.
File images_music_system() {
  // The size is the 1084-byte header, 256 * 3 = 768 bytes of cells and 4 words of sample. The
  // sample's fields count from the 20-byte title: its length follows a 22-byte name, and its
  // volume lies at 25. Byte 950 is the song length.
  File file(1084 + 768 + 8);
  file.u16(20 + 22, 4).u8(20 + 25, 64).u8(950, 1).u8(1083, 0x3C);
  return file;
}

// Modules of related trackers, which carry no hint, followed by instrument files, which are not
// modules and get the companion hint.
std::vector<NeighbourFile> neighbours() {
  std::vector<NeighbourFile> files;
  files.push_back({"an Images Music System module", "", "Images Music System",
                   images_music_system().bytes(), "", 0});
  // The signature follows a table of 32-bit sample sizes: fifteen of them end at byte 60 here, and
  // thirty-one end at 124 in the SO31 file. The first size alone is set, and its 2000 bytes are
  // fewer than the file's 3000.
  files.push_back({"a Sound FX module (SONG)", "", "SoundFX v1.3/2.0",
                   File(3000).u32(0, 2000).text(60, "SONG").u16(64, 0x38E5).bytes(), "SONG", 60});
  files.push_back({"a Sound FX 2.0 module (SO31)", "", "",
                   File(3000).u32(0, 2000).text(124, "SO31").u16(128, 0x38E5).bytes(), "SO31",
                   124});
  // Byte 1464 is where a table of 128 four-byte entries ends when it starts at 952. The signature
  // needs an explicit length of 4 to keep its zero byte; text writes three letters, and the
  // zero-filled file supplies the fourth byte.
  files.push_back({"a SoundTracker 2.6 module (MTN), its patterns stored as tracks", "",
                   "Soundtracker 2.6/Ice Tracker",
                   File(3000).u8(950, 1).u8(951, 4).text(1464, "MTN").bytes(),
                   std::string("MTN\0", 4), 1464});
  files.push_back({"an Ice Tracker module (IT10), its patterns stored as tracks", "",
                   "Soundtracker 2.6/Ice Tracker",
                   File(3000).u8(950, 1).u8(951, 4).text(1464, "IT10").bytes(), "IT10", 1464});
  // The first entry names the pair type in full because braces alone would give the list no
  // element type.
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
  // The 16-bit write puts 0xAC at byte 2 and 0x1D at byte 3, the same two bytes the signature
  // lists.
  files.push_back(packed("AC1D Packer", "AC1D Packer", File(2000).u16(2, 0xAC1D), "\xAC\x1D", 2));
  // Built without packed(), since this is a tracker's own format: the advice is to convert it, not
  // to unpack it.
  files.push_back({"a Fuchs Tracker module", kConvert, "Fuchs Tracker",
                   File(2000).u32(10, 1000).u16(14, 100).text(192, "SONG").bytes(), "SONG", 192});
  files.push_back(
      packed("FC-M Packer", "FC-M Packer", File(2000).text(0, "FC-M").u8(4, 1), "FC-M", 0));
  files.push_back(
      packed("Fuzzac Packer", "Fuzzac Packer", File(3000).text(0, "M1.0").u8(2114, 1), "M1.0", 0));
  // Byte 1080 is where a ProTracker module has its four-byte tag, so the signature stands in the
  // tag's place.
  files.push_back(
      packed("Hornet Packer (HRT!)", "Hornet Packer", File(2000).text(1080, "HRT!"), "HRT!", 1080));
  files.push_back({"a Kefrens Sound Machine module", kConvert, "Kefrens Sound Machine",
                   File(2000).text(0, "M.").u8(15, 'a').u8(512, 1).u8(513, 0xFF).bytes(), "M.", 0});
  files.push_back(packed("Module Protector (TRK1)", "Module Protector",
                         File(2000).text(0, "TRK1").u8(252, 1), "TRK1", 0));
  // The texts lie where the numbers point: 60 at byte 20 gives BODY at 60 + 4 = 64, and 100 at
  // byte 28 gives SAMP at 60 + 100 + 8 = 168. Change a number and its text has to move too.
  files.push_back(
      packed("Novotrade Packer", "Novotrade Packer",
             File(400).text(0, "MODU").u16(20, 60).text(64, "BODY").u16(28, 100).text(168, "SAMP"),
             "MODU", 0));
  // The length of 16 is needed because the bytes include zeros; without it the string would end
  // after the third byte.
  const std::string promizer("\x60\x38\x60\x00\x00\xA0\x60\x00\x01\x3E\x60\x00\x01\x0C\x48\xE7",
                             16);
  files.push_back(packed("Promizer 1.8a", "Promizer 1.8a",
                         File(5000).text(0, promizer).u8(21, 0xD2).u8(36, 0x11), promizer, 0));
  // Shares its 16 leading bytes with 1.8a, so the signature cannot tell the two apart; the bytes
  // at 21, 36 and 37 do.
  files.push_back(packed("Promizer 1.0c", "Promizer 1.0c",
                         File(5000).text(0, promizer).u8(21, 0xCE).u8(36, 0x10).u8(37, 0xFC),
                         promizer, 0));
  files.push_back(packed("ProRunner 1.0 (SNT.)", "Prorunner 1.0",
                         File(2000).text(1080, "SNT.").u8(950, 1).u8(951, 0x7F), "SNT.", 1080));
  files.push_back(
      packed("ProRunner 2.0 (SNT!)", "Prorunner 2.0", File(2000).text(0, "SNT!"), "SNT!", 0));
  File pha(2000);
  pha.u16(0, 100);
  // Each 14-byte record holds the address 0x3C0, which is 960: the byte after the table of 128
  // four-byte pattern addresses that starts at 448. Those addresses are all 2000, the size of the
  // file.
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
    // substr(7) takes the last character of the eight, so CPLX_TP3 is named "Tracker Packer 3" and
    // MEXX_TP2 "Tracker Packer 2".
    files.push_back(packed("Tracker Packer " + signature.substr(7), type,
                           File(1100).text(0, signature).u16(28, 8).u16(32, 100).u8(39, 1),
                           signature, 0));
  }
  // Shares MEXX with version 2, but a number follows at byte 4 where that one has _TP2.
  files.push_back(packed("Tracker Packer 1", "Tracker Packer v1",
                         File(1100).text(0, "MEXX").u32(4, 2000).u32(28, 1000), "MEXX", 0));
  files.push_back(packed("SKYT Packer", "SKYT Packer", File(2000).text(256, "SKYT"), "SKYT", 256));
  // The three files have one name and one type; the signature is what separates them.
  for (const std::string signature : {"P40A", "P40B", "P41A"}) {
    files.push_back(
        packed("The Player 4.x", "The Player 4.x", File(2000).text(0, signature), signature, 0));
  }
  // Player files that begin with their signature. Those without one, which have to be known by
  // their fields, are among the structural packers.
  for (const auto& [signature, version] :
       {std::pair<std::string, std::string>{"P50A", "5.0A"}, {"P60A", "6.0A"}, {"P61A", "6.1A"}}) {
    files.push_back(packed("The Player " + version + " (" + signature + ")", "",
                           File(2000).text(0, signature), signature, 0));
  }
  return files;
}

// Files known by structure alone: each entry leaves its signature empty, even NoiseRunner, whose
// M.K. is an ordinary module's tag. With nothing but offsets and lengths to go by, a small change
// to a field can turn one format into another.
std::vector<NeighbourFile> structural_packers() {
  std::vector<NeighbourFile> files;
  File xann(2200);
  xann.u8(3, 0x3C);
  for (std::size_t i = 0; i < 31; ++i) xann.u32(520 + 16 * i, 3000).u32(526 + 16 * i, 3000);
  files.push_back(packed("XANN Packer", "XANN Packer", xann));
  // The offsets fit together: a 14-byte header and one 8-byte sample record end at 22, the first
  // offset. The list there runs to the 0xFF at byte 29, just before the second offset, 30.
  files.push_back(
      packed("Digital Illusions' packer", "Digital Illusions",
             File(2000).u16(0, 1).u32(2, 22).u32(6, 30).u32(10, 100).u16(14, 100).u8(29, 0xFF)));
  File eureka(2000);
  eureka.u8(950, 1).u32(1080, 3000);
  // Four 16-bit track offsets fill bytes 1084 to 1091, and each points at 1092, the first byte
  // after them.
  for (std::size_t i = 0; i < 4; ++i) eureka.u16(1084 + 2 * i, 1092);
  files.push_back(packed("Eureka Packer", "Eureka Packer", eureka));
  // Byte 248 follows 31 records of 8 bytes. Several formats below share this start, a length of
  // 100 words at 0 and a song length of 1 at 248, and part ways in the later fields.
  files.push_back(
      packed("ProPacker 2.1", "ProPacker 2.1", File(1000).u16(0, 100).u8(248, 1).u32(890, 4)));
  // 0x4008 is 16,392; counted from the end of its field at 894 it reaches 17,286, which lies
  // inside the 17,400 bytes. A 1000-byte file like that of version 2.1 could not hold it.
  files.push_back(packed("ProPacker 3.0", "ProPacker 3.0",
                         File(17400).u16(0, 100).u8(248, 1).u16(762, 0x4004).u32(890, 0x4008)));
  File propacker10(1100);
  propacker10.u16(0, 100).u8(248, 1);
  // Every record gets a 1 in its last word, the empty ones too. The Module Protector file below
  // sets it in the first record and leaves the other thirty at 0.
  for (std::size_t i = 0; i < 31; ++i) propacker10.u16(8 * i + 6, 1);
  files.push_back(packed("ProPacker 1.0", "ProPacker 1.0", propacker10));
  files.push_back(packed("The Player 5.0A", "The Player 5.0a", the_player(0)));
  files.push_back(packed("The Player 6.0A", "The Player 6.0a", the_player(1)));
  // The same fields as the_player(1), in 60 bytes instead of 200: the size is the whole difference
  // between this file and the 6.0A one, so neither can be resized freely.
  File player61(60);
  player61.u16(0, 50).u8(2, 2).u8(3, 1).u16(4, 100).u16(8, 0xFFFF).u8(26, 1).u8(27, 0xFF);
  files.push_back(packed("The Player 6.1A", "The Player 6.1a", player61));
  files.push_back(packed("Module Protector", "Module Protector noID",
                         File(1500).u16(0, 100).u16(6, 1).u8(248, 1)));
  // M.K. after 31 NoiseRunner records, one of 100 words, the others empty
  // with a loop of one word, as NoiseRunner writes them; record 16's
  // finetune of -72 lies where a module's seventh finetune byte would.
  File noiserunner(2108 + 200);
  // 0x10000 - 72 is 0xFFB8, -72 as a 16-bit two's complement number, stored as 0xFF at byte 254
  // and 0xB8 at 255. The 200 bytes added to the size are the 100 words of the one sample.
  noiserunner.u16(6, 100).text(1080, "M.K.").u8(950, 1).u16(16 * 15 + 14, 0x10000 - 72);
  for (std::size_t i = 0; i < 31; ++i) noiserunner.u16(16 * i + 12, 1);
  files.push_back(packed("NoiseRunner (M.K.)", "NoiseRunner", noiserunner));
  files.push_back(packed("NoisePacker 2", "NoisePacker v2", noisepacker(12, 192)));
  // The version 2 file with byte 40 set: that byte alone makes it version 1.
  files.push_back(packed("NoisePacker 1", "NoisePacker v1", noisepacker(12, 192).u8(40, 1)));
  files.push_back(
      packed("NoisePacker 3", "NoisePacker v3", noisepacker(14, 64).fill(38, 66, 0x80)));
  File zen(700);
  // Each record points at byte 600, as does the first field of the file. The list there has one
  // entry, zero, and ends with the 0xFFFFFFFF at 604.
  for (std::size_t i = 0; i < 31; ++i) zen.u32(14 + 16 * i, 600);
  zen.u32(0, 600).u8(5, 1).u32(604, 0xFFFFFFFF);
  files.push_back(packed("Zen Packer", "Zen Packer", zen));
  // The first of three related sizes, each with 200 bytes of sample added: 1854 is the 1084-byte
  // header, 768 bytes of cells and 2 more.
  files.push_back(
      packed("Unic Tracker", "UNIC Tracker id0", File(1854 + 200).u16(42, 100).u8(950, 1)));
  // Without the four-byte tag the cells begin at 1080, and 1854 becomes 1850. Byte 1080 is then
  // already pattern data.
  files.push_back(packed("Unic Tracker", "UNIC Tracker noid",
                         File(1850 + 200).u16(42, 100).u8(950, 1).u8(1080, 0x01)));
  // This variant also lacks the 20-byte title, so everything moves up by 20: the sample length
  // from 42 to 22, the song length from 950 to 930, the size from 1850 to 1830.
  files.push_back(packed("Unic Tracker 2", "Unic Tracker 2",
                         File(1830 + 200).u16(22, 100).u8(930, 1).u8(1080, 0x10)));
  File heatseeker(600);
  heatseeker.u16(0, 100).u8(248, 1).u8(249, 0x7F);
  // The cells begin at 378, after 250 bytes of records and song length and a 128-byte order list.
  // The four tracks' first cells each get the value.
  for (std::size_t track = 0; track < 4; ++track) heatseeker.u8(378 + 4 * track, 0xC0);
  files.push_back(packed("Heatseeker", "Heatseeker 1.0", heatseeker));
  File dark_demon(1800);
  // 564 is 130 + 31 * 14, the byte after the last record, so both addresses in each record point
  // at the place where the records end.
  for (std::size_t i = 0; i < 31; ++i) dark_demon.u32(130 + 14 * i, 564).u32(138 + 14 * i, 564);
  dark_demon.u16(134, 100).u8(0, 1);
  files.push_back(packed("The Dark Demon's packer", "The Dark Demon", dark_demon));
  files.push_back(packed("Startrekker Packer", "Startrekker Packer",
                         File(900).u16(268, 4).u32(784, 800).fill(788, 16, 0x80)));
  // 0x400 is 1024, the size of one pattern of 64 rows and four channels in four-byte cells.
  files.push_back({"a Game Music Creator module", kConvert, "Game Music Creator",
                   File(2500).u16(4, 100).u8(243, 1).u16(244, 0x400).bytes(), "", 0});
  File titanics(300);
  // Fifteen records of 12 bytes starting at 0 end at byte 180, where the 0xFFFF written below
  // closes an empty list.
  for (std::size_t i = 0; i < 15; ++i) titanics.u16(10 + 12 * i, 1);
  titanics.u32(0, 1000).u16(4, 100).u16(180, 0xFFFF);
  files.push_back(
      {"a Titanics Player module", kConvert, "Titanics Player", titanics.bytes(), "", 0});
  return files;
}

// A file of another format that the family's rules refuse: what it is
// named, its signature where it has one, and the type libxmp gives it.
NeighbourFile other(const std::string& what, const std::string& type, const File& file,
                    const std::string& signature = "", std::size_t at = 0,
                    const std::string& hint = "") {
  // The parameters are in another order than the fields: the hint comes last, so that formats
  // without advice can leave it out.
  return {what, hint, type, file.bytes(), signature, at};
}

// A compressed file or archive whose signature opens the file; its type is left empty, since what
// is inside cannot be told from the outside.
NeighbourFile packed_file(const std::string& what, const std::string& signature) {
  return other(what, "", File(2000).text(0, signature), signature, 0, kUnpack);
}

// A signature at `at` in 2000 zero bytes.
File signed_file(const std::string& signature, std::size_t at = 0) {
  // The setter returns a reference to the temporary, and the return by value copies it before it
  // is gone.
  return File(2000).text(at, signature);
}

// Some entries write their identifying bytes but leave the signature field empty, among them 669,
// AHX and the RIFF-based ones. A single string at a single offset does not describe every format.
std::vector<NeighbourFile> module_formats() {
  std::vector<NeighbourFile> files;
  files.push_back(other("an XM module (Extended Module)", "Fast Tracker II",
                        signed_file("Extended Module: "), "Extended Module: "));
  files.push_back(
      other("an S3M module (Scream Tracker 3)", "", signed_file("SCRM", 44), "SCRM", 44));
  files.push_back(
      other("an IT module (Impulse Tracker)", "Impulse Tracker", signed_file("IMPM"), "IMPM"));
  files.push_back(other("an MPTM module (OpenMPT)", "", signed_file("tpm."), "tpm."));
  files.push_back(other("a MED module (OctaMED)", "MED 2.10/OctaMED", signed_file("MMD1"), "MMD1"));
  files.push_back(
      other("an Oktalyzer module (OKTASONG)", "Oktalyzer", signed_file("OKTASONG"), "OKTASONG"));
  files.push_back(other("an MTM module (MultiTracker)", "", signed_file("MTM"), "MTM"));
  files.push_back(other("a 669 module (Composer 669)", "", signed_file("if")));
  files.push_back(other("an STM module (Scream Tracker 2)", "Scream Tracker 2",
                        signed_file("\x1A\x02\x02", 28), "\x1A\x02\x02", 28));
  files.push_back(
      other("a PTM module (PolyTracker)", "Poly Tracker", signed_file("PTMF", 44), "PTMF", 44));
  files.push_back(other("an AHX module (THX)", "", signed_file("THX")));
  files.push_back(other("an MDL module (Digitrakker)", "Digitrakker", signed_file("DMDL"), "DMDL"));
  files.push_back(
      other("a DBM module (DigiBooster Pro)", "DigiBooster Pro", signed_file("DBM0"), "DBM0"));
  files.push_back(other("a FAR module (Farandole Composer)", "Farandole Composer",
                        signed_file("FAR\xFE"), "FAR\xFE"));
  files.push_back(
      other("an AMS module (Extreme's Tracker)", "", signed_file("Extreme"), "Extreme"));
  files.push_back(
      other("an AMS module (Velvet Studio)", "", signed_file("AMShdr\x1A"), "AMShdr\x1A"));
  files.push_back(
      other("a ULT module (UltraTracker)", "Ultra Tracker", signed_file("MAS_UTrack_V004")));
  files.push_back(other("a DMF module (X-Tracker)", "", signed_file("DDMF"), "DDMF"));
  // RIFF is shared by three formats here; the four letters at byte 8 tell them apart: DSMF, "AM  "
  // and AMFF.
  files.push_back(other("a DSM module (DSIK)", "", signed_file("RIFF").text(8, "DSMF")));
  files.push_back(other("an AMF module (ASYLUM Music Format)", "Asylum Music Format v1.0",
                        signed_file("ASYLUM Music Format V1.0"), "ASYLUM Music Format V1.0"));
  files.push_back(
      other("an AMF module (DSMI)", "DSMI Advanced Module Format", signed_file("AMF").u8(3, 14)));
  // The fourth character separates the two PSM formats: a space here, with FILE at byte 8, and
  // 0xFE in the ProTracker Studio file.
  files.push_back(other("a PSM module (Epic MegaGames MASI)", "Epic MegaGames MASI",
                        signed_file("PSM ").text(8, "FILE")));
  files.push_back(other("a PSM module (ProTracker Studio)", "Protracker Studio",
                        signed_file("PSM\xFE"), "PSM\xFE"));
  files.push_back(other("an MT2 module (MadTracker 2)", "", signed_file("MT20"), "MT20"));
  files.push_back(
      other("an ITP project (Impulse Tracker Project)", "", signed_file("pti.").u8(5, 1)));
  files.push_back(other("a GDM module (General Digital Music)", "General Digital Music",
                        signed_file("GDM\xFE").text(0x47, "GMFS")));
  files.push_back(other("an IMF module (Imago Orpheus)", "Imago Orpheus v1.0",
                        signed_file("IM10", 60), "IM10", 60));
  files.push_back(other("a DIGI module (DigiBooster)", "DIGI Booster",
                        signed_file("DIGI Booster module"), "DIGI Booster module"));
  files.push_back(
      other("a DTM module (Digital Tracker)", "Digital Tracker", signed_file("D.T."), "D.T."));
  files.push_back(
      other("a PLM module (Disorder Tracker 2)", "", signed_file("PLM\x1A"), "PLM\x1A"));
  files.push_back(
      other("an AM module (Galaxy Music System 5)", "", signed_file("RIFF").text(8, "AM  ")));
  files.push_back(
      other("an AM module (Galaxy Music System 4)", "", signed_file("RIFF").text(8, "AMFF")));
  files.push_back(other("a J2B module (Jazz Jackrabbit 2)", "",
                        signed_file("MUSE").u32(4, 0xDEADBEAF), "MUSE\xDE\xAD\xBE\xAF"));
  files.push_back(other("a Symphonie module (SymM)", "", signed_file("SymM").u32(4, 1)));
  File karl_morton(1200);
  // This length is little-endian, so it is written by hand: 1108 is 0x0454, stored as 0x54 at byte
  // 4 and 0x04 at byte 5.
  karl_morton.text(0, "SONG").u8(4, 1108 & 0xFF).u8(5, 1108 >> 8).u8(1096, 4);
  files.push_back(other("a module of Karl Morton's format (SONG)", "", karl_morton));
  files.push_back(other("an FMT module (FM Tracker)", "", signed_file("FMTracker\x01\x01"),
                        "FMTracker\x01\x01"));
  files.push_back(other("an STP module (Soundtracker Pro II)", "", signed_file("STP3"), "STP3"));
  files.push_back(
      other("a Digital Symphony module", "", signed_file("\x02\x01\x13\x13\x14\x12\x01\x0B")));
  files.push_back(other("an STX module (Scream Tracker Music Interface Kit)", "STMIK 0.2",
                        signed_file("!Scream!", 20).text(60, "SCRM")));
  files.push_back(other("an MO3 module (compressed)", "", signed_file("MO3"), "MO3"));
  File composer_670(2500);
  // The offset is 2 bytes, 32 entries of 13 bytes and 4 more: byte 422.
  composer_670.u8(0, 6).u8(2 + 32 * 13 + 4, 100);
  files.push_back(other("a CDFM module (Composer 670)", "", composer_670));
  files.push_back(other("a Liquid Tracker module (LIQ)", "Liquid Tracker",
                        signed_file("Liquid Module:"), "Liquid Module:"));
  File liquid_no(2000);
  // Byte 4 counts the text after it, the 20 letters that fill writes at bytes 5 to 24; the two
  // numbers have to agree.
  liquid_no.text(0, "NO").u8(4, 20).fill(5, 20, 'x').u8(34, 1).u8(36, 4);
  files.push_back(other("a Liquid Tracker module (NO)", "Liquid Tracker NO", liquid_no));
  files.push_back(
      other("a MED module (MED 2 to 4)", "MED 2.00 MED3", signed_file("MED\x03"), "MED\x03"));
  files.push_back(
      other("a ChipTracker module (KRIS)", "Chiptracker", signed_file("KRIS", 952), "KRIS", 952));
  files.push_back(
      other("an RTM module (Real Tracker)", "Real Tracker", signed_file("RTMM\x20"), "RTMM\x20"));
  files.push_back(
      other("an MGT module (Megatracker)", "Megatracker", signed_file("MGT").text(4, "\xBDMCS")));
  files.push_back(other("an Archimedes Tracker module (MUSX)", "Archimedes Tracker",
                        signed_file("MUSX"), "MUSX"));
  files.push_back(other("a Quadra Composer module (EMOD)", "Quadra Composer",
                        signed_file("FORM").text(8, "EMOD")));
  files.push_back(other("a Slamtilt module (STIM)", "Slamtilt", signed_file("STIM")));
  File coconizer(200);
  coconizer.u8(0, 0x84).u8(1, 0x0D).u8(21, 1).u8(24, 64).u8(28, 64).u8(32, 64);
  files.push_back(other("a Coconizer module", "Coconizer", coconizer));
  File funk(1024);
  // Byte 9 holds 4 and byte 8 stays 0, which read low byte first is 1024, the size of the file.
  // Resizing the file means changing this field as well.
  funk.text(0, "Funk").u8(5, 40).u8(9, 1024 >> 8);
  files.push_back(other("a Funktracker module (Funk)", "Funktracker", funk));
  File magnetic_fields(400);
  magnetic_fields.u8(249, 0x7F);
  for (std::size_t i = 0; i < 31; ++i) magnetic_fields.u16(i * 8 + 6, 1);
  files.push_back(other("a Magnetic Fields Packer module", "", magnetic_fields));
  files.push_back(other("an AMOS music bank (AmBk)", "AMOS Music Bank",
                        signed_file("AmBk").u8(5, 3).text(12, "Music   ")));
  files.push_back(other("an Unreal music package (UMX)", "", signed_file("\xC1\x83\x2A\x9E"),
                        "\xC1\x83\x2A\x9E", 0, "take the module out of the package first"));
  return files;
}

std::vector<NeighbourFile> packed_files() {
  std::vector<NeighbourFile> files;
  // Signatures with a zero byte carry an explicit length, or they would be cut short there. The xz
  // one is written in two pieces because 7 is a hex digit: "\xFD7" would be read as one escape.
  for (const auto& [what, signature] : {
           std::pair<std::string, std::string>{"a PowerPacker-packed file (PP20)", "PP20"},
           {"a zip archive", "PK\x03\x04"},
           {"a gzip-compressed file", "\x1F\x8B"},
           {"an xz-compressed file", std::string("\xFD"
                                                 "7zXZ\x00",
                                                 6)},
           {"a 7z archive", "7z\xBC\xAF\x27\x1C"},
           {"a bzip2-compressed file", "BZh"},
           {"a compress-packed file (.Z)", "\x1F\x9D"},
           {"an MMCMP-compressed file", "ziRCONia"},
           {"an XPK-packed file", "XPKF"},
           {"an ArcFS archive", std::string("Archive\0", 8)},
           {"an LZX archive", "LZX"},
           {"a StoneCracker-packed file (S404)", "S404"},
           {"a RAR archive", "Rar!"},
       }) {
    files.push_back(packed_file(what, signature));
  }
  // Not made with packed_file, which puts the signature at byte 0; here it begins at byte 2.
  files.push_back(other("an LHA archive", "", File(2000).text(2, "-lh5-"), "-lh5-", 2, kUnpack));
  files.push_back(other("an ARC archive", "", File(2000).u8(0, 0x1A).u8(1, 8).text(2, "SONG.MOD"),
                        "", 0, kUnpack));
  return files;
}

}  // namespace

// Modules first, archives after them. The list is built anew on each call and belongs to the
// caller.
std::vector<NeighbourFile> other_format_files() {
  std::vector<NeighbourFile> files = module_formats();
  const std::vector<NeighbourFile> packed = packed_files();
  files.insert(files.end(), packed.begin(), packed.end());
  return files;
}

std::vector<NeighbourFile> neighbour_files() {
  std::vector<NeighbourFile> files = neighbours();
  // Each group is already complete when the loop starts, and appending keeps the order: related
  // trackers, then packers with a signature of their own, then those known by structure.
  for (auto group : {signed_packers(), structural_packers()}) {
    files.insert(files.end(), group.begin(), group.end());
  }
  return files;
}

}  // namespace vandrel::tools

// The signatures of other formats, one test each, in the order they are
// tried: formats that are only named, the family's neighbours, and the
// packed formats.
#include "module/foreign/foreign_format.h"

#include "module/image_fields.h"
#include "module/foreign/format_probes.h"
#include "module/foreign/packed_formats.h"

namespace vandrel {
namespace {

using namespace std::string_view_literals;

// Recognises files of other formats by bytes at fixed places, so that a refusal can say what the
// file is. A row pairs a test with a description, a hint and an effect; first_format walks three
// tables of rows and returns the first one that the caller accepts and the image passes. The
// public functions are all built on that walk, so the order of the rows decides the name of a file
// that passes several tests. A tagged file skips the rows marked RefusesUntagged.
bool byte_at_most(const ModuleImage& image, std::size_t offset, int limit) {
  return image.holds(offset, 1) && image.byte(offset) <= limit;
}

// "MMD0" to "MMD3".
bool is_med(const ModuleImage& image) {
  // The signature covers bytes 0 to 2 only, so byte 3 needs its own size check before it is read.
  // The version is a text digit here.
  return has_at(image, 0, "MMD"sv) && image.holds(3, 1) && image.byte(3) >= '0' &&
         image.byte(3) <= '3';
}

// "if" or "JN", then a 108-byte message, the sample count (at most 64)
// and the pattern count (at most 128).
bool is_669(const ModuleImage& image) {
  // 2 bytes of signature and 108 of message put the counts at 110 and 111. Two letters alone could
  // open an ordinary text; the limits turn many of those away, as an "e" (101) at 110 is above 64.
  return (has_at(image, 0, "if"sv) || has_at(image, 0, "JN"sv)) && byte_at_most(image, 110, 64) &&
         byte_at_most(image, 111, 128);
}

// After the 20-byte title and an 8-byte tracker name: end-of-file mark
// 0x1A, file type 2 (a module) and major version 2.
bool is_stm(const ModuleImage& image) { return has_at(image, 28, "\x1A\x02\x02"sv); }

// Version 0 or 1 after "THX".
bool is_ahx(const ModuleImage& image) {
  // The version is a raw number: a text that starts "THX1" has 49 at byte 3 and fails.
  return has_at(image, 0, "THX"sv) && byte_at_most(image, 3, 1);
}

// A method name such as "-lh5-" or "-lzs-" after two header bytes.
bool is_lha(const ModuleImage& image) {
  // The method name takes bytes 2 to 6. Byte 5, the "5" of "-lh5-", is left unchecked, so new
  // methods of the same shape pass too.
  return (has_at(image, 2, "-lh"sv) || has_at(image, 2, "-lz"sv)) && has_at(image, 6, "-"sv);
}

// Both ends are inclusive, so lo == hi asks for one exact value. An image too short to hold the
// byte fails the test, because holds is asked before the byte is read.
bool byte_in(const ModuleImage& image, std::size_t offset, int lo, int hi) {
  return image.holds(offset, 1) && image.byte(offset) >= lo && image.byte(offset) <= hi;
}

// "AMF" and a version of 1 or 8 to 14.
bool is_dsmi_amf(const ModuleImage& image) {
  // Raw numbers again: 2 to 7 fail, and so does the text digit "1", which is 49.
  return has_at(image, 0, "AMF"sv) && (byte_in(image, 3, 1, 1) || byte_in(image, 3, 8, 14));
}

// "RIFF", a size, then the form's name; DSIK also writes its name alone.
bool is_riff_form(const ModuleImage& image, std::string_view form) {
  // The size in bytes 4 to 7 is not compared with the image, so a cut-off file is still
  // recognised.
  return has_at(image, 0, "RIFF"sv) && has_at(image, 8, form);
}

bool is_dsik(const ModuleImage& image) {
  return is_riff_form(image, "DSMF"sv) || has_at(image, 0, "DSMF"sv);
}

// "MED" and 2, 3 or 4: the versions before MMD0.
bool is_old_med(const ModuleImage& image) {
  // A raw number from 2 to 4, unlike the text digit that is_med looks for at the same place.
  return has_at(image, 0, "MED"sv) && byte_in(image, 3, 2, 4);
}

// "!Scream!" or "BMOD2STM" as the tracker name, and "SCRM" at 60.
bool is_stx(const ModuleImage& image) {
  // The S3M row looks for the same "SCRM" at 44; the offset is what tells the two formats apart.
  return (has_at(image, 20, "!Scream!"sv) || has_at(image, 20, "BMOD2STM"sv)) &&
         has_at(image, 60, "SCRM"sv);
}

// A version of 0 or 1 after the signature.
bool is_digital_symphony(const ModuleImage& image) {
  return has_at(image, 0, "\x02\x01\x13\x13\x14\x12\x01\x0B"sv) && byte_in(image, 8, 0, 1);
}

// Earlier rows win: a file with "SCRM" at 44 and "IMPM" at 0 is named as S3M. The sv suffix
// matters in the tests, since it keeps the zero bytes inside and at the end of a signature, where
// a plain C string would stop at the first. A test is a function or a lambda without captures, and
// an empty hint adds nothing to the refusal. These rows leave the effect at its default.
const Signature kSignatures[] = {
    {[](const ModuleImage& i) { return has_at(i, 0, "Extended Module: "sv); },
     {"an XM module (Extended Module)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 44, "SCRM"sv); },
     {"an S3M module (Scream Tracker 3)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "IMPM"sv); },
     {"an IT module (Impulse Tracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "tpm."sv); }, {"an MPTM module (OpenMPT)", ""}},
    {is_med, {"a MED module (OctaMED)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "OKTASONG"sv); },
     {"an Oktalyzer module (OKTASONG)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MTM"sv); },
     {"an MTM module (MultiTracker)", ""}},
    {is_669, {"a 669 module (Composer 669)", ""}},
    {is_stm, {"an STM module (Scream Tracker 2)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 44, "PTMF"sv); },
     {"a PTM module (PolyTracker)", ""}},
    {is_ahx, {"an AHX module (THX)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "DMDL"sv); },
     {"an MDL module (Digitrakker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "DBM0"sv); },
     {"a DBM module (DigiBooster Pro)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "FAR\xFE"sv); },
     {"a FAR module (Farandole Composer)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "Extreme"sv); },
     {"an AMS module (Extreme's Tracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "AMShdr\x1A"sv); },
     {"an AMS module (Velvet Studio)", ""}},
    {[](const ModuleImage& i) {
       // The signature fills bytes 0 to 13, so byte 14 is the version, as a text digit.
       return has_at(i, 0, "MAS_UTrack_V00"sv) && byte_in(i, 14, '1', '4');
     },
     {"a ULT module (UltraTracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "DDMF"sv); }, {"a DMF module (X-Tracker)", ""}},
    {is_dsik, {"a DSM module (DSIK)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "ASYLUM Music Format V1.0\0"sv); },
     {"an AMF module (ASYLUM Music Format)", ""}},
    {is_dsmi_amf, {"an AMF module (DSMI)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PSM "sv) && has_at(i, 8, "FILE"sv); },
     {"a PSM module (Epic MegaGames MASI)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PSM\xFE"sv); },
     {"a PSM module (ProTracker Studio)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MT20"sv); },
     {"an MT2 module (MadTracker 2)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "pti."sv) && byte_in(i, 5, 1, 1); },
     {"an ITP project (Impulse Tracker Project)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "GDM\xFE"sv) && has_at(i, 0x47, "GMFS"sv); },
     {"a GDM module (General Digital Music)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 60, "IM10"sv); },
     {"an IMF module (Imago Orpheus)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "DIGI Booster module\0"sv); },
     {"a DIGI module (DigiBooster)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "D.T."sv); },
     {"a DTM module (Digital Tracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PLM\x1A"sv); },
     {"a PLM module (Disorder Tracker 2)", ""}},
    {[](const ModuleImage& i) { return is_riff_form(i, "AM  "sv); },
     {"an AM module (Galaxy Music System 5)", ""}},
    {[](const ModuleImage& i) { return is_riff_form(i, "AMFF"sv); },
     {"an AM module (Galaxy Music System 4)", ""}},
    {[](const ModuleImage& i) {
       // All eight bytes count: "MUSE" followed by any other four is not named by this row.
       return has_at(i, 0, "MUSE\xDE\xAD\xBE\xAF"sv) || has_at(i, 0, "MUSE\xDE\xAD\xBA\xBE"sv);
     },
     {"a J2B module (Jazz Jackrabbit 2)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "SymM\0\0\0\x01"sv); },
     {"a Symphonie module (SymM)", ""}},
    {is_karl_morton, {"a module of Karl Morton's format (SONG)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "FMTracker\x01\x01"sv); },
     {"an FMT module (FM Tracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "STP3"sv); },
     {"an STP module (Soundtracker Pro II)", ""}},
    {is_digital_symphony, {"a Digital Symphony module", ""}},
    {is_stx, {"an STX module (Scream Tracker Music Interface Kit)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MO3"sv); },
     {"an MO3 module (compressed)", ""}},
    {is_composer_670, {"a CDFM module (Composer 670)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "Liquid Module:"sv); },
     {"a Liquid Tracker module (LIQ)", ""}},
    {is_liquid_tracker_no, {"a Liquid Tracker module (NO)", ""}},
    {is_old_med, {"a MED module (MED 2 to 4)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 952, "KRIS"sv); },
     {"a ChipTracker module (KRIS)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "RTMM\x20"sv); },
     {"an RTM module (Real Tracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MGT"sv) && has_at(i, 4, "\xBDMCS"sv); },
     {"an MGT module (Megatracker)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MUSX"sv); },
     {"an Archimedes Tracker module (MUSX)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "FORM"sv) && has_at(i, 8, "EMOD"sv); },
     {"a Quadra Composer module (EMOD)", ""}},
    {[](const ModuleImage& i) {
       // The two bytes after the letters keep out plain text: "STIMULUS" has "U" (85) at byte 4,
       // which must be 0.
       return has_at(i, 0, "STIM"sv) && byte_in(i, 4, 0, 0) && byte_in(i, 5, 0, 16);
     },
     {"a Slamtilt module (STIM)", ""}},
    {is_coconizer, {"a Coconizer module", ""}},
    {is_funktracker, {"a Funktracker module (Funk)", ""}},
    {is_magnetic_fields_packer, {"a Magnetic Fields Packer module", ""}},
    {[](const ModuleImage& i) {
       // "Music" is padded with three spaces to eight characters, and the padding is compared too.
       // A bank with another name at 12 does not pass.
       return has_at(i, 0, "AmBk\0\x03"sv) && has_at(i, 12, "Music   "sv);
     },
     {"an AMOS music bank (AmBk)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\xC1\x83\x2A\x9E"sv); },
     {"an Unreal music package (UMX)", "take the module out of the package first"}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PP20"sv); },
     {"a PowerPacker-packed file (PP20)", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PK\x03\x04"sv); },
     {"a zip archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\x1F\x8B"sv); },
     {"a gzip-compressed file", kUnpackHint}},
    {[](const ModuleImage& i) {
       // The literal is split because a hex escape takes in every hex digit that follows: joined
       // up, the "7" would become part of the escape after which it stands. The zero at the end is
       // compared as well.
       return has_at(i, 0,
                     "\xFD"
                     "7zXZ\x00"sv);
     },
     {"an xz-compressed file", kUnpackHint}},
    {is_lha, {"an LHA archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "7z\xBC\xAF\x27\x1C"sv); },
     {"a 7z archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "BZh"sv); },
     {"a bzip2-compressed file", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\x1F\x9D"sv); },
     {"a compress-packed file (.Z)", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "ziRCONia"sv); },
     {"an MMCMP-compressed file", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "XPKF"sv); },
     {"an XPK-packed file", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "Archive\0"sv); },
     {"an ArcFS archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "LZX"sv); }, {"an LZX archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "S404"sv); },
     {"a StoneCracker-packed file (S404)", kUnpackHint}},
    {is_arc_archive, {"an ARC archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "Rar"sv); }, {"a RAR archive", kUnpackHint}},
};

// Sound FX stores its 15 or 31 sample lengths as big-endian longs before
// its signature; players take a length above 128 KiB for no such file.
bool sound_fx_lengths_fit(const ModuleImage& image, std::size_t samples) {
  constexpr std::uint32_t kLongestSample = 131072;
  for (std::size_t i = 0; i < samples; ++i) {
    // A length of exactly 131072 passes. The 15 lengths fill bytes 0 to 59 and the 31 fill bytes 0
    // to 123, right up to the signature, so callers that have found the signature know that the
    // image holds them. Printable text at the start fails, as a first byte of 0x20 or more makes a
    // number of at least 0x20000000.
    if (big_endian32_at(image, 4 * i) > kLongestSample) return false;
  }
  return true;
}

bool is_sound_fx(const ModuleImage& image) {
  // The signature is tested first, which also proves the image long enough for the lengths to be
  // read.
  return has_at(image, 60, "SONG"sv) && sound_fx_lengths_fit(image, 15);
}

// Sound FX 2.0 writes "SO31"; some players also take "SONG" there.
bool is_sound_fx_31(const ModuleImage& image) {
  // 124 is 31 lengths of 4 bytes. Either word leads to the same row, so a file with "SONG" here is
  // still described as SO31.
  return (has_at(image, 124, "SO31"sv) || has_at(image, 124, "SONG"sv)) &&
         sound_fx_lengths_fit(image, 31);
}

// Startrekker and Audio Sculpture keep their synthesised instruments in a
// file beside the module (.nt, .as): a signature, then records from 144.
bool is_instrument_file(const ModuleImage& image, std::string_view signature) {
  constexpr std::size_t kFirstRecord = 144;
  // A file of exactly 144 bytes passes, though it holds no record yet; a shorter one does not,
  // even with the right signature.
  return has_at(image, 0, signature) && image.size() >= kFirstRecord;
}

// refusal_text puts a hint after a colon, so it is worded as a clause, with no capital and no full
// stop.
constexpr std::string_view kCompanionHint =
    "it belongs beside the module of its name, which is converted on its own";

// Makes a row that counts only for files without a tag. The parameter is a plain function pointer,
// so a named test and a lambda without captures can both be passed.
constexpr Signature neighbour(bool (*matches)(const ModuleImage&), std::string_view what,
                              std::string_view hint = "") {
  return {matches, {what, hint, SignatureEffect::RefusesUntagged}};
}

// A module tag outranks every row here, since all are made by neighbour(). The form with 15
// lengths stands before the one with 31, so a file that passes both is described as SONG.
const Signature kNeighbours[] = {
    neighbour(is_sound_fx, "a Sound FX module (SONG)"),
    neighbour(is_sound_fx_31, "a Sound FX 2.0 module (SO31)"),
    neighbour([](const ModuleImage& i) { return has_at(i, 1464, "MTN\0"sv); },
              "a SoundTracker 2.6 module (MTN), its patterns stored as tracks"),
    neighbour([](const ModuleImage& i) { return has_at(i, 1464, "IT10"sv); },
              "an Ice Tracker module (IT10), its patterns stored as tracks"),
    neighbour([](const ModuleImage& i) { return is_instrument_file(i, "ST1.2 ModuleINFO"sv); },
              "a Startrekker 1.2 instrument file (ST1.2 ModuleINFO)", kCompanionHint),
    neighbour([](const ModuleImage& i) { return is_instrument_file(i, "ST1.3 ModuleINFO"sv); },
              "a Startrekker 1.3 instrument file (ST1.3 ModuleINFO)", kCompanionHint),
    neighbour([](const ModuleImage& i) { return is_instrument_file(i, "AudioSculpture10"sv); },
              "an Audio Sculpture instrument file (AudioSculpture10)", kCompanionHint),
    neighbour(is_images_music_system, "an Images Music System module"),
};

// The first format, in the order of the tables, whose test the image
// passes, among those that count for a file with or without a tag and
// that `wanted` accepts.
template <typename Wanted>
std::optional<ForeignFormat> first_format(const ModuleImage& image, bool tagged, Wanted wanted) {
  // The tables differ in length and so in type; spans bring them to one type for the loop. A new
  // table has to be added to this list to be searched, at the place its priority calls for.
  for (const std::span<const Signature> table :
       {std::span<const Signature>(kSignatures), std::span<const Signature>(kNeighbours),
        packed_format_signatures()}) {
    for (const Signature& signature : table) {
      const ForeignFormat& format = signature.format;
      // Dropped before the test runs, so a tagged module whose own bytes happen to spell "SONG" at
      // 60 is not taken for a Sound FX one.
      if (tagged && format.effect == SignatureEffect::RefusesUntagged) continue;
      // `wanted` looks only at the row and goes first, which spares the image test for rows the
      // caller would not take. A row that it turns away does not end the walk: a later one can
      // still be returned.
      if (wanted(format) && signature.matches(image)) return format;
    }
  }
  return std::nullopt;
}

}  // namespace

// Accepts rows of every effect, so this is the call for putting a name to a file.
std::optional<ForeignFormat> foreign_format(const ModuleImage& image, bool tagged) {
  return first_format(image, tagged, [](const ForeignFormat&) { return true; });
}

// Leaves out the rows that only name a format, so it can return nothing for a file that
// foreign_format names. When both return a format they may still differ, as a row left out here
// may come earlier in the tables.
std::optional<ForeignFormat> neighbour_format(const ModuleImage& image, bool tagged) {
  return first_format(image, tagged, [](const ForeignFormat& format) {
    return format.effect != SignatureEffect::Names;
  });
}

// A recognised format replaces `reason` altogether; otherwise `reason` comes back unchanged. For a
// file that only the IMPM row matches, the text is "an IT module (Impulse Tracker), not a module
// of the four-byte-cell family", with no colon because that row's hint is empty.
std::string refusal_text(const ModuleImage& image, bool tagged, std::string reason) {
  const std::optional<ForeignFormat> format = foreign_format(image, tagged);
  if (!format) return reason;
  std::string text = std::string(format->what) + ", not a module of the four-byte-cell family";
  if (!format->hint.empty()) text += ": " + std::string(format->hint);
  return text;
}

}  // namespace vandrel

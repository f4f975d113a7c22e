// The signatures of other formats, one test each, in the order they are
// tried: formats that are only named, the family's neighbours, and the
// packed formats.
#include "module/foreign/foreign_format.h"

#include "module/image_fields.h"
#include "module/foreign/packed_formats.h"

namespace vandrel {
namespace {

using namespace std::string_view_literals;

bool byte_at_most(const ModuleImage& image, std::size_t offset, int limit) {
  return image.holds(offset, 1) && image.byte(offset) <= limit;
}

// "MMD0" to "MMD3".
bool is_med(const ModuleImage& image) {
  return has_at(image, 0, "MMD"sv) && image.holds(3, 1) && image.byte(3) >= '0' &&
         image.byte(3) <= '3';
}

// "if" or "JN", then a 108-byte message, the sample count (at most 64)
// and the pattern count (at most 128).
bool is_669(const ModuleImage& image) {
  return (has_at(image, 0, "if"sv) || has_at(image, 0, "JN"sv)) && byte_at_most(image, 110, 64) &&
         byte_at_most(image, 111, 128);
}

// After the 20-byte title and an 8-byte tracker name: end-of-file mark
// 0x1A, file type 2 (a module) and major version 2.
bool is_stm(const ModuleImage& image) { return has_at(image, 28, "\x1A\x02\x02"sv); }

// Version 0 or 1 after "THX".
bool is_ahx(const ModuleImage& image) {
  return has_at(image, 0, "THX"sv) && byte_at_most(image, 3, 1);
}

// A method name such as "-lh5-" or "-lzs-" after two header bytes.
bool is_lha(const ModuleImage& image) {
  return (has_at(image, 2, "-lh"sv) || has_at(image, 2, "-lz"sv)) && has_at(image, 6, "-"sv);
}

const Signature kSignatures[] = {
    {[](const ModuleImage& i) { return has_at(i, 0, "Extended Module: "sv); },
     {"an XM module (Extended Module)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 44, "SCRM"sv); },
     {"an S3M module (Scream Tracker 3)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "IMPM"sv); },
     {"an IT module (Impulse Tracker)", ""}},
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
    {[](const ModuleImage& i) { return has_at(i, 0, "PP20"sv); },
     {"a PowerPacker-packed file (PP20)", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PK\x03\x04"sv); },
     {"a zip archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\x1F\x8B"sv); },
     {"a gzip-compressed file", kUnpackHint}},
    {[](const ModuleImage& i) {
       return has_at(i, 0,
                     "\xFD"
                     "7zXZ\x00"sv);
     },
     {"an xz-compressed file", kUnpackHint}},
    {is_lha, {"an LHA archive", kUnpackHint}},
    {[](const ModuleImage& i) { return has_at(i, 0, "7z\xBC\xAF\x27\x1C"sv); },
     {"a 7z archive", kUnpackHint}},
};

// Sound FX stores its 15 or 31 sample lengths as big-endian longs before
// its signature; players take a length above 128 KiB for no such file.
bool sound_fx_lengths_fit(const ModuleImage& image, std::size_t samples) {
  constexpr std::uint32_t kLongestSample = 131072;
  for (std::size_t i = 0; i < samples; ++i) {
    if (big_endian32_at(image, 4 * i) > kLongestSample) return false;
  }
  return true;
}

bool is_sound_fx(const ModuleImage& image) {
  return has_at(image, 60, "SONG"sv) && sound_fx_lengths_fit(image, 15);
}

// Sound FX 2.0 writes "SO31"; some players also take "SONG" there.
bool is_sound_fx_31(const ModuleImage& image) {
  return (has_at(image, 124, "SO31"sv) || has_at(image, 124, "SONG"sv)) &&
         sound_fx_lengths_fit(image, 31);
}

// Startrekker and Audio Sculpture keep their synthesised instruments in a
// file beside the module (.nt, .as): a signature, then records from 144.
bool is_instrument_file(const ModuleImage& image, std::string_view signature) {
  constexpr std::size_t kFirstRecord = 144;
  return has_at(image, 0, signature) && image.size() >= kFirstRecord;
}

constexpr std::string_view kCompanionHint =
    "it belongs beside the module of its name, which is converted on its own";

constexpr Signature neighbour(bool (*matches)(const ModuleImage&), std::string_view what,
                              std::string_view hint = "") {
  return {matches, {what, hint, SignatureEffect::RefusesUntagged}};
}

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
};

// The first format, in the order of the tables, whose test the image
// passes, among those that count for a file with or without a tag and
// that `wanted` accepts.
template <typename Wanted>
std::optional<ForeignFormat> first_format(const ModuleImage& image, bool tagged, Wanted wanted) {
  for (const std::span<const Signature> table :
       {std::span<const Signature>(kSignatures), std::span<const Signature>(kNeighbours),
        packed_format_signatures()}) {
    for (const Signature& signature : table) {
      const ForeignFormat& format = signature.format;
      if (tagged && format.effect == SignatureEffect::RefusesUntagged) continue;
      if (wanted(format) && signature.matches(image)) return format;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ForeignFormat> foreign_format(const ModuleImage& image, bool tagged) {
  return first_format(image, tagged, [](const ForeignFormat&) { return true; });
}

std::optional<ForeignFormat> neighbour_format(const ModuleImage& image, bool tagged) {
  return first_format(image, tagged, [](const ForeignFormat& format) {
    return format.effect != SignatureEffect::Names;
  });
}

std::string refusal_text(const ModuleImage& image, bool tagged, std::string reason) {
  const std::optional<ForeignFormat> format = foreign_format(image, tagged);
  if (!format) return reason;
  std::string text = std::string(format->what) + ", not a module of the four-byte-cell family";
  if (!format->hint.empty()) text += ": " + std::string(format->hint);
  return text;
}

}  // namespace vandrel

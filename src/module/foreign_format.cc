// The signatures of other formats, one test each, in the order they are
// tried.
#include "module/foreign_format.h"

#include "module/image_fields.h"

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
bool is_ahx(const ModuleImage& image) { return has_at(image, 0, "THX"sv) && byte_at_most(image, 3, 1); }

// A method name such as "-lh5-" or "-lzs-" after two header bytes.
bool is_lha(const ModuleImage& image) {
  return (has_at(image, 2, "-lh"sv) || has_at(image, 2, "-lz"sv)) && has_at(image, 6, "-"sv);
}

struct Signature {
  bool (*matches)(const ModuleImage&);
  ForeignFormat format;
};

constexpr std::string_view kUnpack = "unpack it first";

const Signature kSignatures[] = {
    {[](const ModuleImage& i) { return has_at(i, 0, "Extended Module: "sv); },
     {"an XM module (Extended Module)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 44, "SCRM"sv); },
     {"an S3M module (Scream Tracker 3)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "IMPM"sv); }, {"an IT module (Impulse Tracker)", ""}},
    {is_med, {"a MED module (OctaMED)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "OKTASONG"sv); }, {"an Oktalyzer module (OKTASONG)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "MTM"sv); }, {"an MTM module (MultiTracker)", ""}},
    {is_669, {"a 669 module (Composer 669)", ""}},
    {is_stm, {"an STM module (Scream Tracker 2)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 44, "PTMF"sv); }, {"a PTM module (PolyTracker)", ""}},
    {is_ahx, {"an AHX module (THX)", ""}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PP20"sv); },
     {"a PowerPacker-packed file (PP20)", kUnpack}},
    {[](const ModuleImage& i) { return has_at(i, 0, "PK\x03\x04"sv); }, {"a zip archive", kUnpack}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\x1F\x8B"sv); }, {"a gzip-compressed file", kUnpack}},
    {[](const ModuleImage& i) { return has_at(i, 0, "\xFD" "7zXZ\x00"sv); },
     {"an xz-compressed file", kUnpack}},
    {is_lha, {"an LHA archive", kUnpack}},
    {[](const ModuleImage& i) { return has_at(i, 0, "7z\xBC\xAF\x27\x1C"sv); }, {"a 7z archive", kUnpack}},
};

}  // namespace

std::optional<ForeignFormat> foreign_format(const ModuleImage& image) {
  for (const Signature& signature : kSignatures) {
    if (signature.matches(image)) return signature.format;
  }
  return std::nullopt;
}

std::string refusal_text(const ModuleImage& image, std::string reason) {
  const std::optional<ForeignFormat> format = foreign_format(image);
  if (!format) return reason;
  std::string text = std::string(format->what) + ", not a module of the four-byte-cell family";
  if (!format->hint.empty()) text += ": " + std::string(format->hint);
  return text;
}

}  // namespace vandrel

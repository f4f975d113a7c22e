// Other module formats, packers and archives, told by their signatures, so
// that a file refused as a module of this family is named as what it is:
// users meet XM modules named .mod and packed modules more often than
// broken ones. Some of these formats are neighbours of the family, whose
// files can pass its rules: their signatures refuse a file before the
// rules are tried, as players try them first.
#ifndef VANDREL_MODULE_FOREIGN_FOREIGN_FORMAT_H_
#define VANDREL_MODULE_FOREIGN_FOREIGN_FORMAT_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "module/module_image.h"

namespace vandrel {

// What a format's signature does to a file that carries it.
enum class SignatureEffect {
  Names,            // names a file that the family's rules refuse
  RefusesUntagged,  // refuses a file without a tag before the 15-instrument rules
  RefusesTagged,    // refuses a file whatever its tag (its files carry the family's)
};

struct ForeignFormat {
  std::string_view what;  // "an XM module (Extended Module)"
  std::string_view hint;  // what to do about it; may be empty
  SignatureEffect effect = SignatureEffect::Names;
};

// A format's test, true for a file of it; it reads any image.
struct Signature {
  bool (*matches)(const ModuleImage&);
  ForeignFormat format;
};

inline constexpr std::string_view kUnpackHint = "unpack it first";

// The format whose signature the image carries, if any; when the file has
// a tag of the family (`tagged`), only formats whose files may carry one
// count, as players try the family's tags first. Reads only bytes the
// image holds; any image may be given.
std::optional<ForeignFormat> foreign_format(const ModuleImage& image, bool tagged);

// The neighbour whose signature refuses the image before the family's
// rules are tried, counted as foreign_format counts them. The packed
// formats' tests read as far into the file as the players' do (cells,
// tracks, offsets they find there), so `image` must be the whole file.
std::optional<ForeignFormat> neighbour_format(const ModuleImage& image, bool tagged);

// Why the image is refused: what it looks like when a signature says so
// (counted as foreign_format counts them), else `reason` unchanged.
std::string refusal_text(const ModuleImage& image, bool tagged, std::string reason);

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_FOREIGN_FORMAT_H_

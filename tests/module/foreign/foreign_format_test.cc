// The neighbours' tests against modules of the family: the packers' tests
// are weak (many read only a few fields of a mostly empty header), so
// modules of every kind, sparse ones above all, must pass none of them.
#include "module/foreign/foreign_format.h"

#include <gtest/gtest.h>

#include "image_of.h"
#include "module_builder.h"

namespace vandrel {
namespace {

struct Shape {
  std::string tag;
  int channels;
};

// A module of `patterns` patterns where one cell in `sparseness` holds a
// note (none at all when 0), with `samples` samples, some looped.
tools::Bytes module_of(const Shape& shape, int patterns, int sparseness, int samples,
                       const std::string& title, std::uint32_t seed) {
  tools::ModuleBuilder builder;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(p);
  builder.tag(shape.tag).channels(shape.channels).title(title).song(song);
  std::uint32_t state = seed;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int p = 0; p < patterns && sparseness != 0; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < shape.channels; ++c) {
        if (next() % static_cast<std::uint32_t>(sparseness) != 0) continue;
        const int periods[] = {856, 428, 214, 113, 320, 240};
        builder.cell(
            p, row, c,
            {1 + static_cast<int>(next() % static_cast<std::uint32_t>(samples)),
             periods[next() % 6], static_cast<int>(next() % 16), static_cast<int>(next() % 256)});
      }
    }
  }
  for (int s = 1; s <= samples; ++s) {
    const int length = 2 * static_cast<int>(1 + next() % 2000);
    const bool loops = next() % 2 == 0;
    builder.sample(
        s, {s % 3 == 0 ? "" : "sample " + std::to_string(s),
            tools::Bytes(static_cast<std::size_t>(length), 0x20), static_cast<int>(next() % 65),
            shape.tag.empty() ? 0 : static_cast<int>(next() % 16), loops ? 2 * (length / 4) : 0,
            loops ? 2 * (length / 4) : 0});
  }
  return builder.build();
}

TEST(ForeignFormat, ModulesOfTheFamilyCarryNoNeighboursSignature) {
  const Shape shapes[] = {{"", 4}, {"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"8CHN", 8}, {"6CHN", 6}};
  int checked = 0;
  std::uint32_t seed = 1;
  for (const Shape& shape : shapes) {
    for (const int patterns : {1, 2, 5}) {
      for (const int sparseness : {0, 1, 7, 97}) {
        for (const int samples : {1, 4, shape.tag.empty() ? 15 : 31}) {
          for (const std::string title : {"", "a title"}) {
            const ModuleImage image =
                image_of(module_of(shape, patterns, sparseness, samples, title, ++seed));
            const std::optional<ForeignFormat> format = foreign_format(image, !shape.tag.empty());
            EXPECT_FALSE(format) << shape.tag << " " << patterns << " patterns, 1 in " << sparseness
                                 << " cells, " << samples << " samples, title \"" << title
                                 << "\": " << format->what;
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 6 * 3 * 4 * 3 * 2);
}

}  // namespace
}  // namespace vandrel

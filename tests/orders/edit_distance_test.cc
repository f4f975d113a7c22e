// The Damerau distance: single edits of each kind, swaps of neighbours
// counted once, and the cases that are not one edit.
#include "orders/edit_distance.h"

#include <gtest/gtest.h>

#include <string>

namespace vandrel {
namespace {

TEST(DamerauDistance, CountsEachKindOfEdit) {
  struct Case {
    std::string a;
    std::string b;
    std::size_t distance;
  };
  const Case cases[] = {
      {"srconv", "srconv", 0},  {"", "", 0},      {"", "srconv", 6}, {"srconv", "", 6},
      {"srcnv", "srconv", 1},                      // a letter left out
      {"srconvv", "srconv", 1},                    // one letter too many
      {"srcomv", "srconv", 1},                     // one letter wrong
      {"srcnov", "srconv", 1},                     // two neighbours swapped
      {"rsconv", "srconv", 1},                     // swapped at the start
      {"srcovn", "srconv", 1},                     // swapped at the end
      {"chconv", "srconv", 2},                     // the other section
      {"srnocv", "srconv", 2},                     // letters two apart exchanged: two edits
      {"ab", "ba", 1},          {"abc", "ca", 3},  // no letter is edited twice
      {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(damerau_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(damerau_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace vandrel

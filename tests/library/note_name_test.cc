// Note names of periods: the table's entries, the ends, and the periods
// between entries, which take the nearest (the higher note at halfway).
#include "library/note_name.h"

#include <gtest/gtest.h>

namespace vandrel {
namespace {

TEST(NoteName, NamesTheNearestEntryOfTheTable) {
  struct Case {
    int period;
    const char* name;
  };
  const Case cases[] = {
      {1712, "C-0"},
      {1524, "D-0"},
      {907, "B-0"},
      {856, "C-1"},
      {428, "C-2"},
      {214, "C-3"},
      {113, "B-3"},
      {107, "C-4"},
      {75, "F#4"},
      {63, "A-4"},
      {56, "B-4"},
      {360, "D#2"},
      {302, "F#2"},
      // Between entries: 428 and 404 meet at 416, which takes C#2.
      {417, "C-2"},
      {416, "C#2"},
      {420, "C-2"},
      {108, "C-4"},
      {110, "C-4"},
      {111, "B-3"},
      {62, "A-4"},
      {61, "A#4"},
      {1664, "C#0"},
      {1665, "C-0"},
      // Up to halfway to the octaves beyond, and past them.
      {1762, "C-0"},
      {1763, ""},
      {55, "B-4"},
      {54, ""},
      {4095, ""},
      {20, ""},
      {0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(note_name(c.period), c.name) << "period " << c.period;
  }
}

}  // namespace
}  // namespace vandrel

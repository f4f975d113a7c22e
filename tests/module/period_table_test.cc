// The period table and the two ways players load a period as a note:
// nearest in period (ties to the higher note) and nearest in pitch; and
// libopenmpt's test of a period as a note within C-1..B-3.
#include "module/period_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "module/tracker_identification.h"

namespace vandrel {
namespace {

TEST(PeriodTable, OctavesHalveAndTheUsualRangeIsInPlace) {
  EXPECT_EQ(table_period(kNoteC1), 856);
  EXPECT_EQ(table_period(kNoteB3), 113);
  EXPECT_EQ(table_period(kNoteB0), 907);
  EXPECT_EQ(table_period(0), 3424);
  EXPECT_EQ(table_period(kTableNotes - 1), 28);
  // Each octave's periods are about half the one below: within the
  // players' rounding of their integer table.
  for (int note = 12; note < kTableNotes; ++note) {
    EXPECT_LE(std::abs(2 * table_period(note) - table_period(note - 12)), 4) << note;
  }
}

// The nearest table note by search: the smallest distance in period, the
// higher note (shorter period) on a tie, and the ends beyond the table.
int searched_nearest(std::int32_t period) {
  int best = 0;
  for (int note = 1; note < kTableNotes; ++note) {
    if (std::abs(table_period(note) - period) <= std::abs(table_period(best) - period)) best = note;
  }
  return best;
}

TEST(NearestNote, EveryPeriodAgainstASearch) {
  for (std::int32_t period = 1; period <= 4095; ++period) {
    ASSERT_EQ(nearest_note(period), searched_nearest(period)) << period;
    EXPECT_EQ(on_table(period), table_period(nearest_note(period)) == period) << period;
  }
  EXPECT_EQ(nearest_note(416), 37);  // halfway between 428 and 404: the higher note
  EXPECT_EQ(nearest_note(417), 36);
  EXPECT_EQ(nearest_note(4095), 0);
  EXPECT_EQ(nearest_note(1), kTableNotes - 1);
  EXPECT_TRUE(on_table(1812));
  EXPECT_FALSE(on_table(1814));
}

// libopenmpt's test of a period, by its run of periods, against the note it
// loads the period as.
TEST(OpenmptAmigaPeriod, EveryPeriodAgainstItsNearestNote) {
  EXPECT_TRUE(openmpt_amiga_period(0));
  EXPECT_TRUE(openmpt_amiga_period(4095));
  for (std::int32_t period = 1; period < 4095; ++period) {
    const int note = nearest_note(period);
    ASSERT_EQ(openmpt_amiga_period(period), note >= kNoteC1 && note <= kNoteB3) << period;
  }
  // The ends: 881 is nearer 856 than 907, 882 nearer 907; 110 halfway
  // between 113 and 107 loads as the higher note.
  EXPECT_TRUE(openmpt_amiga_period(881));
  EXPECT_FALSE(openmpt_amiga_period(882));
  EXPECT_TRUE(openmpt_amiga_period(111));
  EXPECT_FALSE(openmpt_amiga_period(110));
}

TEST(EqualTemperedNote, NearestInPitch) {
  for (int note = 0; note < kTableNotes; ++note) {
    EXPECT_EQ(equal_tempered_note(table_period(note)), note) << note;
  }
  // 416 is above 428 * 2^(-1/24) = 415.8: nearer C-2 (428) in pitch, nearer
  // C#2 (404) in period.
  EXPECT_EQ(equal_tempered_note(416), 36);
  EXPECT_EQ(equal_tempered_note(4095), -3);  // beyond the table
}

TEST(PeriodOfAnyNote, OctavesBeyondTheTable) {
  EXPECT_EQ(period_of_any_note(-1), 2 * 1812);
  EXPECT_EQ(period_of_any_note(-12), 2 * 3424);
  EXPECT_EQ(period_of_any_note(-13), 4 * 1812);
  EXPECT_EQ(period_of_any_note(40), table_period(40));
  EXPECT_EQ(period_of_any_note(84), 27);  // 53 / 2, rounded
  EXPECT_EQ(period_of_any_note(96), 13);  // 53 / 4
  EXPECT_EQ(period_of_any_note(95), 14);  // 28 / 2
}

}  // namespace
}  // namespace vandrel

// The output of a repair kept as pieces: after any rounds of edits of every
// kind (changes, removals, insertions, and edits over earlier edits), the
// changes given in the source's terms make the output from the source, list
// no byte that stays, and are named by the edit that last touched them.
#include "repair/repaired_bytes.h"

#include <gtest/gtest.h>

#include <random>

#include "byte_changes.h"

namespace vandrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The changes as the shared check takes them.
void expect_changes_make_output(const Bytes& source, const Bytes& output,
                                const std::vector<ByteChange>& changes) {
  std::vector<testing::ListedChange> listed;
  for (const ByteChange& change : changes) {
    listed.push_back({change.offset, change.output_offset, change.before, change.after});
  }
  testing::expect_changes_make_output(source, output, listed);
}

ByteEdit edit(std::size_t offset, std::size_t count, Bytes bytes, RepairKind kind, int number) {
  return {offset, count, std::move(bytes), kind, {RepairPlace::Part::kSample, number, {}}};
}

TEST(RepairedBytes, GivesChangesInTheSourcesTermsAfterRandomRounds) {
  std::mt19937 random(20260117);
  for (int trial = 0; trial < 1000; ++trial) {
    Bytes source(1 + random() % 64);
    for (std::uint8_t& byte : source) byte = static_cast<std::uint8_t>(random() % 4);
    RepairedBytes repaired(source);
    Bytes expected = source;
    for (int round = 0; round < 4; ++round) {
      std::vector<ByteEdit> edits;
      std::size_t at = 0;
      while (at <= expected.size() && random() % 3 != 0) {
        const std::size_t offset = at + random() % (expected.size() - at + 1);
        const std::size_t count = random() % (expected.size() - offset + 1) % 6;
        const std::size_t length = random() % 3 == 0 ? count : random() % 5;
        Bytes bytes(length);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % 4);
        edits.push_back(edit(offset, count, bytes, RepairKind::kLoopPastEnd, round));
        at = offset + count + 1;
      }
      expected = edited_bytes(expected, edits);
      repaired.apply(edits);
      ASSERT_EQ(repaired.bytes(), expected);
      expect_changes_make_output(source, expected, repaired.changes());
    }
  }
}

TEST(RepairedBytes, NamesEachChangeByTheEditThatLastTouchedIt) {
  const Bytes source = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  RepairedBytes repaired(source);
  // A change of bytes 2 and 6, then the removal of bytes 5..7, which takes
  // the second change in, and an insertion at the end.
  const ByteEdit first[] = {edit(2, 1, {20}, RepairKind::kOffTableNotes, 1),
                            edit(6, 1, {60}, RepairKind::kOffTableNotes, 2)};
  repaired.apply(first);
  const ByteEdit second[] = {edit(5, 3, {}, RepairKind::kUnplayedPatterns, 3),
                             edit(10, 0, {0, 0}, RepairKind::kTruncatedSampleData, 4)};
  repaired.apply(second);
  EXPECT_EQ(repaired.bytes(), (Bytes{0, 1, 20, 3, 4, 8, 9, 0, 0}));
  const std::vector<ByteChange> changes = repaired.changes();
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].offset, 2u);
  EXPECT_EQ(changes[0].kind, RepairKind::kOffTableNotes);
  EXPECT_EQ(changes[1].offset, 5u);
  EXPECT_EQ(changes[1].before, (Bytes{5, 6, 7}));
  EXPECT_TRUE(changes[1].after.empty());
  EXPECT_EQ(changes[1].kind, RepairKind::kUnplayedPatterns);
  EXPECT_EQ(changes[2].offset, 10u);
  EXPECT_EQ(changes[2].output_offset, 7u);
  EXPECT_EQ(changes[2].after, (Bytes{0, 0}));
  EXPECT_EQ(changes[2].place.number, 4);
  expect_changes_make_output(source, repaired.bytes(), changes);
}

TEST(RepairedBytes, AnEditThatPutsTheSameBytesBackListsNothing) {
  const Bytes source = {1, 2, 3, 4};
  RepairedBytes repaired(source);
  const ByteEdit there[] = {edit(1, 2, {9, 9}, RepairKind::kLoopPastEnd, 1)};
  repaired.apply(there);
  const ByteEdit back[] = {edit(0, 3, {1, 2, 3}, RepairKind::kLoopPastEnd, 1)};
  repaired.apply(back);
  EXPECT_EQ(repaired.bytes(), source);
  EXPECT_TRUE(repaired.changes().empty());
}

}  // namespace
}  // namespace vandrel

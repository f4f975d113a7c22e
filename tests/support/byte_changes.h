// What a repair's changes must be, whichever way a test holds them (the
// plan's, or a receipt read back): in rising order and apart, each one's
// old bytes the source's at its offset, every byte of a change of one
// length differing, and the source with the changes made the output.
#ifndef VANDREL_TESTS_SUPPORT_BYTE_CHANGES_H_
#define VANDREL_TESTS_SUPPORT_BYTE_CHANGES_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vandrel::testing {

struct ListedChange {
  std::size_t offset = 0;
  std::size_t output_offset = 0;
  std::vector<std::uint8_t> before, after;
};

inline void expect_changes_make_output(const std::vector<std::uint8_t>& source,
                                       const std::vector<std::uint8_t>& output,
                                       const std::vector<ListedChange>& changes) {
  std::vector<std::uint8_t> made;
  std::size_t at = 0;
  for (const ListedChange& change : changes) {
    ASSERT_GE(change.offset, at) << "changes in rising order, none overlapping";
    ASSERT_LE(change.offset + change.before.size(), source.size());
    made.insert(made.end(), source.begin() + static_cast<std::ptrdiff_t>(at),
                source.begin() + static_cast<std::ptrdiff_t>(change.offset));
    EXPECT_EQ(made.size(), change.output_offset);
    EXPECT_TRUE(std::equal(change.before.begin(), change.before.end(),
                           source.begin() + static_cast<std::ptrdiff_t>(change.offset)))
        << "old bytes at " << change.offset;
    EXPECT_FALSE(change.before.empty() && change.after.empty());
    if (change.before.size() == change.after.size()) {
      for (std::size_t i = 0; i < change.before.size(); ++i) {
        EXPECT_NE(change.before[i], change.after[i])
            << "a byte that stays, at " << change.offset + i;
      }
    }
    made.insert(made.end(), change.after.begin(), change.after.end());
    at = change.offset + change.before.size();
  }
  made.insert(made.end(), source.begin() + static_cast<std::ptrdiff_t>(at), source.end());
  EXPECT_EQ(made, output) << "the source with the changes made is not the output";
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_SUPPORT_BYTE_CHANGES_H_

// The orders table's own rules, which the code that reads, checks and
// writes lists relies on.
#include "orders/orders_schema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vandrel {
namespace {

TEST(OrdersSchema, EachSectionOpensWithItsSwitchAndHasOneRowOfNumberedKeys) {
  std::size_t row = 0;
  for (const std::string_view section : kOrdersSections) {
    SCOPED_TRACE(section);
    ASSERT_LT(row, kOrdersKeys.size());
    EXPECT_EQ(kOrdersKeys[row]->kind, KeyKind::kSwitch);
    EXPECT_EQ(kOrdersKeys[row]->need, KeyNeed::kAlways);
    int numbered = 0;
    std::set<std::string> names;
    for (; row < kOrdersKeys.size() && kOrdersKeys[row]->section == section; ++row) {
      const OrdersKey& key = *kOrdersKeys[row];
      const bool is_numbered =
          key.kind == KeyKind::kSampleNumbers || key.kind == KeyKind::kChannelNumbers;
      EXPECT_EQ(key.name.empty(), is_numbered) << key.name;
      EXPECT_EQ(key.keys > 0, is_numbered) << key.name;
      numbered += is_numbered;
      if (!is_numbered) {
        EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
      }
    }
    EXPECT_EQ(numbered, 1);
  }
  EXPECT_EQ(row, kOrdersKeys.size()) << "rows outside the sections, or out of their order";
}

TEST(OrdersSchema, FallbacksAndWordsBelongToTheirKinds) {
  for (const OrdersKey* key : kOrdersKeys) {
    SCOPED_TRACE(std::string(key->section) + " " + std::string(key->name));
    const bool number = key->kind == KeyKind::kSwitch || key->kind == KeyKind::kNumber;
    // A switch or number that is no number is taken as its fallback, which
    // its range holds; a numbered key or a word that is none is refused.
    EXPECT_EQ(key->fallback.has_value(), number);
    EXPECT_TRUE(!key->fallback || key->range.holds(*key->fallback));
    EXPECT_EQ(key->words.empty(), key->kind != KeyKind::kWord);
    EXPECT_EQ(key->words_name.empty(), key->kind != KeyKind::kWord);
  }
}

TEST(OrdersSchema, WordsAreNamedInAnyLetterCase) {
  EXPECT_EQ(word_named(kMethod, "periods"), 0u);
  EXPECT_EQ(word_named(kMethod, "NoTeS"), 1u);
  EXPECT_EQ(word_named(kMethod, "note"), std::nullopt);
  EXPECT_EQ(word_named(kMethod, ""), std::nullopt);
  EXPECT_EQ(range_text(kMinPer.range), "20..108");
  EXPECT_EQ(range_text({-5, -1}), "-5..-1");
}

}  // namespace
}  // namespace vandrel

// The list's syntax: comments, headings, keys, quotes, line ends, repeats and
// the size bounds of key lists and values.
#include "orders/orders_list_reader.h"

#include <gtest/gtest.h>

#include "test_names.h"

namespace vandrel {
namespace {

// The description in `what` also becomes the generated test's name. When `exists` is false,
// `value` is the empty string, because value_text gives empty text for a key that is not there.
struct SyntaxCase {
  const char* what;
  std::string text;
  std::string section;
  std::string key;
  bool exists;
  std::string value;
};

class ListSyntax : public ::testing::TestWithParam<SyntaxCase> {};

// Both questions are asked because value_text alone can't tell an empty value from an absent key:
// "k=" and a bare "k" both give "", and key_exists is true for the first alone.
TEST_P(ListSyntax, FindsKeyAndValue) {
  const SyntaxCase& c = GetParam();
  const OrdersListReader reader = OrdersListReader::from_text(c.text);
  EXPECT_EQ(reader.key_exists(c.section, c.key), c.exists);
  EXPECT_EQ(reader.value_text(c.section, c.key), c.value);
}

// The NUL case passes its lengths explicitly, since a std::string built from a plain literal stops
// at the first NUL. Length 8 ends the text just after the NUL, so the newline that follows in the
// literal is not part of the list.
INSTANTIATE_TEST_SUITE_P(
    Decisions, ListSyntax,
    ::testing::Values(
        SyntaxCase{"plain", "[S]\nk=v\n", "S", "k", true, "v"},
        SyntaxCase{"byte-order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", true, "v"},
        SyntaxCase{"CRLF", "[S]\r\nk=v\r\nj=w\r\n", "S", "k", true, "v"},
        SyntaxCase{"CR only", "[S]\rk=v\rj=w", "S", "j", true, "w"},
        SyntaxCase{"no final line end", "[S]\nk=v", "S", "k", true, "v"},
        SyntaxCase{"semicolon comment", "[S]\n; k=v\n", "S", "k", false, ""},
        SyntaxCase{"hash comment after blanks", "[S]\n \t# k=v\n", "S", "k", false, ""},
        SyntaxCase{"blanks around heading name", "[  S \t]\nk=v\n", "S", "k", true, "v"},
        SyntaxCase{"text after heading", "[S] trailing words\nk=v\n", "S", "k", true, "v"},
        SyntaxCase{"heading letter case", "[srconv]\nk=v\n", "SRCONV", "k", true, "v"},
        SyntaxCase{"unclosed heading is ignored", "[S]\n[T\nk=v\n", "S", "k", true, "v"},
        SyntaxCase{"key letter case", "[S]\nACTIVE=1\n", "S", "active", true, "1"},
        SyntaxCase{"blanks around name and value", "[S]\n \tk \t= \t v v \t\n", "S", "k", true,
                   "v v"},
        SyntaxCase{"split at first equals", "[S]\nk=a=b\n", "S", "k", true, "a=b"},
        SyntaxCase{"double quotes", "[S]\nk=\" 12 \"\n", "S", "k", true, " 12 "},
        SyntaxCase{"single quotes", "[S]\nk='12'\n", "S", "k", true, "12"},
        SyntaxCase{"unmatched quotes stay", "[S]\nk=\"12'\n", "S", "k", true, "\"12'"},
        SyntaxCase{"lone quote stays", "[S]\nk=\"\n", "S", "k", true, "\""},
        SyntaxCase{"text after value stays", "[S]\nk=12 ; note\n", "S", "k", true, "12 ; note"},
        SyntaxCase{"empty value", "[S]\nk=\n", "S", "k", true, ""},
        SyntaxCase{"line without equals", "[S]\nk\n", "S", "k", false, ""},
        SyntaxCase{"empty name", "[S]\n=5\n", "S", "", false, ""},
        SyntaxCase{"key before any heading", "k=v\n[S]\n", "S", "k", false, ""},
        SyntaxCase{"repeated heading continues", "[S]\na=1\n[T]\nb=2\n[s]\nk=v\n", "S", "k", true,
                   "v"},
        SyntaxCase{"repeated key keeps first value", "[S]\nk=1\nK=2\n", "S", "k", true, "1"},
        SyntaxCase{"whole names only", "[S]\nactive2=1\n", "S", "active", false, ""},
        SyntaxCase{"other section", "[S]\n[T]\nk=v\n", "S", "k", false, ""},
        SyntaxCase{"NUL bytes are ordinary", std::string("[S]\nk=1\0\n", 8), "S", "k", true,
                   std::string("1\0", 2)}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) {
      // GoogleTest needs these names to be unique within a suite, so two descriptions in the table
      // must stay different once they are turned into names.
      return testing::description_test_name(info.param.what);
    });

TEST(ListReader, RepeatedKeyIsListedOnceAtItsFirstPlace) {
  const OrdersListReader reader =
      OrdersListReader::from_text("[S]\nb=1\na=2\nB=3\n[T]\nc=4\n[S]\nA=5\nd=6\n");
  // Names come back in the spelling of their first appearance, so "b" stands although "B=3"
  // follows. "A=5" repeats "a=2" across two separate [S] headings, and the lookup of "A" therefore
  // gives 2.
  const std::vector<std::string_view> expected{"b", "a", "d"};
  EXPECT_EQ(reader.key_list("S"), expected);
  EXPECT_EQ(reader.value_text("S", "A"), "2");
  EXPECT_TRUE(reader.section_has_keys("T"));
  EXPECT_FALSE(reader.section_has_keys("U"));
}

TEST(ListReader, KeyListStaysValidWhileOtherSectionsAreAskedFor) {
  std::string text = "[S]\na=1\nb=2\n";
  for (int i = 0; i < 100; ++i)
    text += "[T" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  const OrdersListReader reader = OrdersListReader::from_text(text);
  // This is a reference, held while 100 other sections are looked up. If the storage behind it
  // moved as more sections were asked for, the final comparison would read a dangling list.
  const std::vector<std::string_view>& keys = reader.key_list("S");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(reader.value_text("T" + std::to_string(i), "K"), std::to_string(i));
  }
  EXPECT_EQ(keys, (std::vector<std::string_view>{"a", "b"}));
}

// The comment and the line without an equals sign add no key, so [S] counts as having none
// although its heading is there. Asking for its key list is still allowed and gives an empty one.
TEST(ListReader, HeadingWithoutKeysHasNoKeys) {
  const OrdersListReader reader = OrdersListReader::from_text("[S]\n; nothing\njunk\n[T]\nk=1\n");
  EXPECT_FALSE(reader.section_has_keys("S"));
  EXPECT_TRUE(reader.key_list("S").empty());
}

TEST(ListReader, KeyListHoldsOnlyNamesThatFitWhole) {
  // Names of 99 characters take 100 bytes each with their terminators; with
  // the final terminator, 163 of them fit 16,384 bytes and the 164th does not.
  std::string text = "[S]\n";
  // Starting at 1000 keeps each number four digits long, so the padded names are all different and
  // exactly 99 characters. 163 names need 163 * 100 + 1 = 16,301 bytes; 164 would need 16,401.
  for (int i = 0; i < 170; ++i) {
    std::string name = std::to_string(1000 + i);
    name.resize(99, 'k');
    text += name + "=" + std::to_string(i) + "\n";
  }
  const OrdersListReader reader = OrdersListReader::from_text(text);
  ASSERT_EQ(reader.key_list("S").size(), 163u);
  // Counting starts at 0, so index 162 is the 163rd name and index 163 the 164th. A name left out
  // of the key list is also unknown to key_exists, though its line is in the text.
  std::string last_in = std::to_string(1000 + 162), first_out = std::to_string(1000 + 163);
  last_in.resize(99, 'k');
  first_out.resize(99, 'k');
  EXPECT_TRUE(reader.key_exists("S", last_in));
  EXPECT_FALSE(reader.key_exists("S", first_out));
}

TEST(ListReader, KeyListBoundCountsEveryTerminator) {
  // One name of 16,382 characters plus its terminator plus the final one is
  // exactly 16,384 bytes; one more character no longer fits.
  const std::string fits(16382, 'n');
  // 16,383 characters and two terminators make 16,385 bytes, one too many. With its only name left
  // out, the section is treated as having no keys.
  const std::string too_long(16383, 'n');
  EXPECT_TRUE(OrdersListReader::from_text("[S]\n" + fits + "=1\n").key_exists("S", fits));
  EXPECT_FALSE(OrdersListReader::from_text("[S]\n" + too_long + "=1\n").section_has_keys("S"));
}

TEST(ListReader, ValueTextIsCutTo2047Characters) {
  const std::string long_value = "1" + std::string(3000, '0');
  const OrdersListReader reader = OrdersListReader::from_text("[S]\nk=" + long_value + "\n");
  EXPECT_EQ(reader.value_text("S", "k"), long_value.substr(0, 2047));
  // A number hidden beyond the cut is never seen: "12" then 2045 blanks and "x"
  // reads as "12" followed by blanks, which is no number.
  const std::string padded = "12" + std::string(2045, ' ') + "x";
  // The "x" keeps the blanks from being trimmed as trailing ones, and the cut then removes the "x"
  // but leaves them. The fallback of -7 can't be confused with a 12 read from the front.
  EXPECT_EQ(OrdersListReader::from_text("[S]\nk=" + padded + "\n").read_int("S", "k", -7), -7);
}

// An empty value, text and a missing key all give the caller's fallback, with no way to tell them
// apart from the result. The dollar sign marks hexadecimal: $20AB is 8192 + 171 = 8363.
TEST(ListReader, ReadIntFallsBackForAbsentEmptyAndNonNumbers) {
  const OrdersListReader reader = OrdersListReader::from_text("[S]\na=\nb=abc\nc=$20AB\n");
  EXPECT_EQ(reader.read_int("S", "a", 54), 54);
  EXPECT_EQ(reader.read_int("S", "b", 54), 54);
  EXPECT_EQ(reader.read_int("S", "c", 54), 8363);
  EXPECT_EQ(reader.read_int("S", "missing", -1), -1);
}

TEST(ListReader, LinesAreCountedAcrossEveryLineEnd) {
  const OrdersListReader reader =
      OrdersListReader::from_text("\xEF\xBB\xBF; c\r\n[S]\rk=1\n\nj=2\r\nK=3");
  EXPECT_EQ(reader.line_of("S", "k"), 3u);
  EXPECT_EQ(reader.line_of("S", "j"), 5u);
  EXPECT_EQ(reader.line_of("S", "missing"), 0u);
}

TEST(ListReader, NotesOfAFloodAreCountedNotKept) {
  std::string text = "[S]\n";
  for (int i = 0; i < 1000; ++i) text += "junk\n";
  const OrdersListReader reader = OrdersListReader::from_text(text);
  EXPECT_EQ(reader.syntax_notes().kept().size(), ListNotes::kKept);
  EXPECT_EQ(reader.syntax_notes().dropped(), 1000 - ListNotes::kKept);
  EXPECT_EQ(reader.syntax_notes().kept().front().line, 2u);
}

TEST(ListReader, KeysPastTheBoundAreNotedOnce) {
  // The first name fills the 16,384 bytes exactly, so neither "late" nor "later" fits. One note,
  // at the line of the first name left out, stands for both.
  std::string text = "[S]\n" + std::string(16382, 'n') + "=1\nlate=2\nlater=3\n";
  const OrdersListReader reader = OrdersListReader::from_text(text);
  ASSERT_EQ(reader.section_notes("S").kept().size(), 1u);
  EXPECT_EQ(reader.section_notes("S").kept().front().line, 3u);
  EXPECT_FALSE(reader.key_exists("S", "late"));
}

}  // namespace
}  // namespace vandrel

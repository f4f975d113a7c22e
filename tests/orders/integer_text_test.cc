// The integer text rules, row by row, with the 32-bit edges.
#include "orders/integer_text.h"

#include <gtest/gtest.h>

#include <string>

#include "test_names.h"

namespace vandrel {
namespace {

// Runs a table of texts through parse_integer_text and compares each result with a number or with
// nothing. Since the optionals are compared whole, a wrong value, a wrongly accepted text and a
// wrongly refused one all fail the same check. Both tables share the test body and the naming
// function.
struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> expected;
};

class IntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerText, ParsesAsTheRulesSay) {
  EXPECT_EQ(parse_integer_text(GetParam().text), GetParam().expected)
      << "text: \"" << GetParam().text << "\"";
}

const std::optional<std::int32_t> kNotANumber = std::nullopt;

// Each case is named by its text, every blank and sign spelled: "   12" is
// sp_sp_sp_12, "-$10" is minus_dollar_10.
std::string case_name(const ::testing::TestParamInfo<IntegerCase>& info) {
  // GoogleTest wants unique names of plain letters, digits and underscores, so the raw text, with
  // its blanks, signs and even a zero byte, cannot serve as one.
  return testing::literal_test_name(info.param.text);
}

// Hex digits are read as a 32-bit pattern and the sign is applied afterwards: $FFFFFFFF is -1, so
// -$FFFFFFFF is 1. Decimal is held to the signed range with its sign counted in, so 2147483648
// fails while -2147483648 passes. Leading spaces are accepted, but a leading tab or a trailing
// space is not.
INSTANTIATE_TEST_SUITE_P(
    Examples, IntegerText,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"   12", 12}, IntegerCase{"+12", 12},
                      IntegerCase{"0012", 12}, IntegerCase{"-5", -5}, IntegerCase{"0", 0},
                      IntegerCase{"-0", 0}, IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31},
                      IntegerCase{"$1F", 31}, IntegerCase{"x1f", 31}, IntegerCase{"X1F", 31},
                      IntegerCase{"-$10", -16}, IntegerCase{"-0x10", -16},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"-$FFFFFFFF", 1},
                      IntegerCase{"$80000000", INT32_MIN}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"$7FFFFFFF", INT32_MAX},
                      IntegerCase{"2147483648", kNotANumber},
                      IntegerCase{"$100000000", kNotANumber}, IntegerCase{"12 ", kNotANumber},
                      IntegerCase{"\t12", kNotANumber}, IntegerCase{"1e3", kNotANumber},
                      IntegerCase{"1.0", kNotANumber}, IntegerCase{"--5", kNotANumber},
                      IntegerCase{"- 5", kNotANumber}, IntegerCase{"+", kNotANumber},
                      IntegerCase{"$", kNotANumber}, IntegerCase{"0x", kNotANumber},
                      IntegerCase{"", kNotANumber}),
    case_name);

// The limit is on the value, not on the number of digits. -$80000000 stays INT32_MIN, because
// negating that pattern in 32 bits gives the same pattern again. A sign must come before the
// prefix, so 0x-1 fails. The text with a zero byte is built with an explicit length, as a plain
// literal would end at the 1 and parse.
INSTANTIATE_TEST_SUITE_P(
    Edges, IntegerText,
    ::testing::Values(
        // Leading zeros are free in both forms, so long texts can still fit.
        IntegerCase{"000000000000002147483647", INT32_MAX},
        IntegerCase{"-000000000002147483648", INT32_MIN}, IntegerCase{"$00000000000FFFFFFFF", -1},
        IntegerCase{"-2147483649", kNotANumber},
        IntegerCase{"99999999999999999999999", kNotANumber}, IntegerCase{"0x0", 0},
        IntegerCase{"0x00000001", 1}, IntegerCase{"-$80000000", INT32_MIN},
        IntegerCase{"-$7FFFFFFF", -INT32_MAX}, IntegerCase{"0xFG", kNotANumber},
        IntegerCase{"0x-1", kNotANumber}, IntegerCase{"$+1", kNotANumber},
        IntegerCase{"+-1", kNotANumber}, IntegerCase{"   ", kNotANumber},
        IntegerCase{" - 5", kNotANumber}, IntegerCase{"0xx1", kNotANumber},
        IntegerCase{"00x1", kNotANumber}, IntegerCase{"  +0x1f", 31},
        IntegerCase{"12\n", kNotANumber}, IntegerCase{std::string("1\0", 2), kNotANumber},
        IntegerCase{"１", kNotANumber}),
    case_name);

}  // namespace
}  // namespace vandrel

// Validation of the orders list: each check's failure, the range ends of
// every key, fallbacks, and the order in which keys are looked at.
#include "orders/read_conversion_orders.h"

#include <gtest/gtest.h>

#include "test_names.h"

namespace vandrel {
namespace {

// These pieces each end with a line end so that they can be joined. Their lengths matter to the
// line numbers expected further down: kActiveRates is five lines long, the other two are two lines
// each.
const std::string kActiveRates = "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n";
const std::string kChannelsOff = "[CHCONV]\nactive=0\n";
const std::string kRatesOff = "[SRCONV]\nactive=0\n";

// A list and what validation says of it: kAccepted, or the refusal's
// reason as OrdersProblem::describe gives it, which names the check.
constexpr const char* kAccepted = nullptr;

// `channels` is the channel count of the module the list is checked against; it decides which
// numbered [CHCONV] keys are read and how high their values may go. A null `refusal` means the
// list must be accepted.
struct ValidationCase {
  const char* what;
  std::string text;
  int channels;
  const char* refusal;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, AcceptsOrRefuses) {
  const ValidationCase& c = GetParam();
  ConversionOrders orders;
  ListNotes warnings;
  const std::optional<OrdersProblem> problem = validate_conversion_orders(
      OrdersListReader::from_text(c.text), c.channels, &orders, &warnings);
  // This compares pointers, not text: kAccepted is null, and a refusal points to its expected
  // wording.
  if (c.refusal == kAccepted) {
    // The streamed message is evaluated only when the expectation fails, which is when `problem`
    // holds a value, so describe is not called on an empty optional.
    EXPECT_FALSE(problem.has_value()) << c.what << ": refused, " << problem->describe();
  } else {
    // ASSERT rather than EXPECT, because the next line dereferences `problem` and must not run
    // when the list was accepted.
    ASSERT_TRUE(problem.has_value()) << c.what << ": accepted";
    EXPECT_EQ(problem->describe(), c.refusal) << c.what;
  }
}

// Both tables below use this function. Their prefixes, Steps and Ranges, keep the full test names
// apart, so a description has to be unique only within its own table.
std::string case_name(const ::testing::TestParamInfo<ValidationCase>& info) {
  return testing::description_test_name(info.param.what);
}

// A list with active rates whose one SRCONV line is `line`.
std::string rates_with(const std::string& line) {
  return kActiveRates + line + "\n" + kChannelsOff;
}
std::string limits(const std::string& min, const std::string& max, const std::string& base) {
  return "[SRCONV]\nactive=1\nmin_per=" + min + "\nmax_per=" + max + "\nbase_freq=" + base + "\n" +
         kChannelsOff;
}
std::string channels_with(const std::string& lines) {
  return kRatesOff + "[CHCONV]\nactive=1\n" + lines;
}

// Sections are checked in a fixed order, so the empty list, which lacks both, is refused for
// [SRCONV]. `active` is read as a number: "yes", "true" and an empty value are no numbers and
// count as 0, while -1 and $1 are not zero and switch the section on, after which min_per, max_per
// and base_freq must exist. With `active` at 0, even min_per=1 and 1=2, both out of range, pass
// unread.
INSTANTIATE_TEST_SUITE_P(
    Steps, Validation,
    ::testing::Values(
        ValidationCase{"empty list", "", 4, "section [SRCONV] is missing or has no keys"},
        ValidationCase{"no SRCONV", kChannelsOff, 4, "section [SRCONV] is missing or has no keys"},
        ValidationCase{"SRCONV heading without keys", "[SRCONV]\n" + kChannelsOff, 4,
                       "section [SRCONV] is missing or has no keys"},
        ValidationCase{"SRCONV without active", "[SRCONV]\nmin_per=54\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'active'"},
        ValidationCase{"inactive SRCONV needs nothing else", kRatesOff + kChannelsOff, 4,
                       kAccepted},
        ValidationCase{"inactive SRCONV never reads bad keys",
                       "[SRCONV]\nactive=0\nmin_per=1\n1=2\n" + kChannelsOff, 4, kAccepted},
        ValidationCase{"active=yes is inactive", "[SRCONV]\nactive=yes\n" + kChannelsOff, 4,
                       kAccepted},
        ValidationCase{"active=true is inactive", "[SRCONV]\nactive=true\n" + kChannelsOff, 4,
                       kAccepted},
        ValidationCase{"empty active is inactive", "[SRCONV]\nactive=\n" + kChannelsOff, 4,
                       kAccepted},
        ValidationCase{"active=0x0 is inactive", "[SRCONV]\nactive=0x0\n" + kChannelsOff, 4,
                       kAccepted},
        ValidationCase{"active=-1 needs limits", "[SRCONV]\nactive=-1\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'min_per', which retuning needs when active"},
        ValidationCase{"active=$1 needs limits", "[SRCONV]\nactive=$1\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'min_per', which retuning needs when active"},
        ValidationCase{"missing min_per",
                       "[SRCONV]\nactive=1\nmax_per=1814\nbase_freq=8363\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'min_per', which retuning needs when active"},
        ValidationCase{"missing max_per",
                       "[SRCONV]\nactive=1\nmin_per=54\nbase_freq=8363\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'max_per', which retuning needs when active"},
        ValidationCase{"missing base_freq",
                       "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\n" + kChannelsOff, 4,
                       "[SRCONV] has no key 'base_freq', which retuning needs when active"},
        ValidationCase{"all limits present and valid", kActiveRates + kChannelsOff, 4, kAccepted},
        ValidationCase{"no CHCONV", kRatesOff, 4, "section [CHCONV] is missing or has no keys"},
        ValidationCase{"CHCONV heading without keys", kRatesOff + "[CHCONV]\n", 4,
                       "section [CHCONV] is missing or has no keys"},
        ValidationCase{"CHCONV with an unrelated key only", kRatesOff + "[CHCONV]\n1=2\n", 4,
                       "[CHCONV] has no key 'active'"},
        ValidationCase{"key Active is active", kRatesOff + "[CHCONV]\nActive=0\n", 4, kAccepted},
        ValidationCase{"key ACTIVE is active", "[SRCONV]\nACTIVE=0\n" + kChannelsOff, 4,
                       kAccepted}),
    case_name);

// Each range is tried at both ends and one step beyond them. The three limits fall back when their
// text is no number, but sample rates, channel values and the method are refused instead. Channel
// values have two refusals: on 4 channels, 0 is outside 1..4, while 5 is reported against the
// module's channel count. Keys are looked up by plain decimal name, so 01, sample 0, sample 32 and
// channel 5 of 4 are passed over whatever they hold. In hexadecimal, 0x36 is 54, $716 is 1814 and
// $20AB is 8363.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Validation,
    ::testing::Values(
        ValidationCase{"min_per 20", limits("20", "1814", "8363"), 4, kAccepted},
        ValidationCase{"min_per 108", limits("108", "1814", "8363"), 4, kAccepted},
        ValidationCase{"min_per 19", limits("19", "1814", "8363"), 4,
                       "[SRCONV] min_per = 19 is outside 20..108"},
        ValidationCase{"min_per 109", limits("109", "1814", "8363"), 4,
                       "[SRCONV] min_per = 109 is outside 20..108"},
        ValidationCase{"max_per 907", limits("54", "907", "8363"), 4, kAccepted},
        ValidationCase{"max_per 4095", limits("54", "4095", "8363"), 4, kAccepted},
        ValidationCase{"max_per 906", limits("54", "906", "8363"), 4,
                       "[SRCONV] max_per = 906 is outside 907..4095"},
        ValidationCase{"max_per 4096", limits("54", "4096", "8363"), 4,
                       "[SRCONV] max_per = 4096 is outside 907..4095"},
        ValidationCase{"base_freq 8000", limits("54", "1814", "8000"), 4, kAccepted},
        ValidationCase{"base_freq 9000", limits("54", "1814", "9000"), 4, kAccepted},
        ValidationCase{"base_freq 7999", limits("54", "1814", "7999"), 4,
                       "[SRCONV] base_freq = 7999 is outside 8000..9000"},
        ValidationCase{"base_freq 9001", limits("54", "1814", "9001"), 4,
                       "[SRCONV] base_freq = 9001 is outside 8000..9000"},
        ValidationCase{"empty min_per falls back to 54", limits("", "1814", "8363"), 4, kAccepted},
        ValidationCase{"min_per abc falls back to 54", limits("abc", "1814", "8363"), 4, kAccepted},
        ValidationCase{"max_per abc falls back to 1814", limits("54", "abc", "8363"), 4, kAccepted},
        ValidationCase{"base_freq abc falls back to 8363", limits("54", "1814", "abc"), 4,
                       kAccepted},
        ValidationCase{"hexadecimal limits", limits("0x36", "$716", "$20AB"), 4, kAccepted},
        ValidationCase{"rate 500", rates_with("1=500"), 4, kAccepted},
        ValidationCase{"rate 50000", rates_with("31=50000"), 4, kAccepted},
        ValidationCase{"rate 499", rates_with("1=499"), 4,
                       "[SRCONV] 1 = 499 is outside 500..50000"},
        ValidationCase{"rate 50001", rates_with("1=50001"), 4,
                       "[SRCONV] 1 = 50001 is outside 500..50000"},
        ValidationCase{"empty sample key", rates_with("5="), 4,
                       "[SRCONV] 5 =  is not a number (it must be 500..50000)"},
        ValidationCase{"sample key text", rates_with("5=fast"), 4,
                       "[SRCONV] 5 = fast is not a number (it must be 500..50000)"},
        ValidationCase{"sample 20 read for every module", rates_with("20=100"), 4,
                       "[SRCONV] 20 = 100 is outside 500..50000"},
        ValidationCase{"sample 32 never read", rates_with("32=1"), 4, kAccepted},
        ValidationCase{"sample 0 never read", rates_with("0=1"), 4, kAccepted},
        ValidationCase{"sample key 01 never read", rates_with("01=1"), 4, kAccepted},
        ValidationCase{"channel 1 of 4", channels_with("1=1\n"), 4, kAccepted},
        ValidationCase{"channel value equal to channels", channels_with("1=4\n"), 4, kAccepted},
        ValidationCase{"channel value 0", channels_with("1=0\n"), 4,
                       "[CHCONV] 1 = 0 is outside 1..4"},
        ValidationCase{"channel value above channels", channels_with("1=5\n"), 4,
                       "[CHCONV] 1 = 5: the module has 4 channels"},
        ValidationCase{"channel key above channels never read", channels_with("5=99\n"), 4,
                       kAccepted},
        ValidationCase{"channel key 32 read on 32 channels", channels_with("32=33\n"), 32,
                       "[CHCONV] 32 = 33: the module has 32 channels"},
        ValidationCase{"channel value 32 on 32 channels", channels_with("32=32\n"), 32, kAccepted},
        ValidationCase{"empty channel value", channels_with("2=\n"), 4,
                       "[CHCONV] 2 =  is not a number (it must be 1..4)"},
        ValidationCase{"channel key 01 never read", channels_with("01=9\n"), 4, kAccepted},
        ValidationCase{"method periods", rates_with("method=periods"), 4, kAccepted},
        ValidationCase{"method notes", rates_with("method=notes"), 4, kAccepted},
        ValidationCase{"method Notes", rates_with("Method=Notes"), 4, kAccepted},
        ValidationCase{
            "method semitones", rates_with("method=semitones"), 4,
            "[SRCONV] method = semitones is not a retuning method (it must be periods or notes)"},
        ValidationCase{"empty method", rates_with("method="), 4,
                       "[SRCONV] method =  is not a retuning method (it must be periods or notes)"},
        ValidationCase{"inactive SRCONV never reads method",
                       "[SRCONV]\nactive=0\nmethod=x\n" + kChannelsOff, 4, kAccepted}),
    case_name);

// Gives the orders read from a list that must pass. The check is an EXPECT because GoogleTest's
// ASSERT macros can't be used in a function that returns a value; after an unexpected refusal the
// caller still gets `orders` and its own checks run on.
ConversionOrders valid_orders(const std::string& text, int channels) {
  ConversionOrders orders;
  ListNotes warnings;
  EXPECT_FALSE(
      validate_conversion_orders(OrdersListReader::from_text(text), channels, &orders, &warnings));
  return orders;
}

TEST(ValidationResult, RatesDefaultToBaseFreqAndTakeTheirKeys) {
  // The limits mix hexadecimal and decimal on purpose: 0x36 must arrive as 54 and $20AB as 8363.
  // "01=500" is a valid rate under a name that is not looked up, so sample 1 has to keep
  // base_freq.
  const RateConversion rate = valid_orders(
                                  "[SRCONV]\nactive=1\nmin_per=0x36\nmax_per=907\nbase_freq=$20AB\n"
                                  "3=16726\n31=22050\n01=500\n" +
                                      kChannelsOff,
                                  4)
                                  .rate_conversion;
  EXPECT_TRUE(rate.active);
  EXPECT_EQ(rate.min_per, 54);
  EXPECT_EQ(rate.max_per, 907);
  EXPECT_EQ(rate.base_freq, 8363);
  for (int s = 1; s <= 31; ++s) {
    // Samples without a key of their own take base_freq, so of the 31 samples just 3 and 31 differ
    // from 8363.
    const int expected = s == 3 ? 16726 : s == 31 ? 22050 : 8363;
    EXPECT_EQ(rate.rate_of(s), expected) << "sample " << s;
  }
}

// A list without the key and one that says "periods" give the same method. The value is matched
// without regard to letter case, as NOTES shows.
TEST(ValidationResult, MethodIsPeriodsUnlessTheListSaysNotes) {
  EXPECT_EQ(valid_orders(kActiveRates + kChannelsOff, 4).rate_conversion.method,
            RetuneMethod::Periods);
  EXPECT_EQ(valid_orders(rates_with("method=periods"), 4).rate_conversion.method,
            RetuneMethod::Periods);
  EXPECT_EQ(valid_orders(rates_with("method=NOTES"), 4).rate_conversion.method,
            RetuneMethod::Notes);
}

TEST(ValidationResult, FallbacksFillRequiredLimits) {
  // An empty value, a word and a single blank, which is trimmed to nothing, are all no numbers.
  // The values used instead lie inside the ranges that validation demands, so the list is
  // accepted.
  const RateConversion rate = valid_orders(limits("", "x", " "), 4).rate_conversion;
  EXPECT_EQ(rate.min_per, 54);
  EXPECT_EQ(rate.max_per, 1814);
  EXPECT_EQ(rate.base_freq, 8363);
}

// The list counts channels from 1 and the map from 0, so "1=2" stores 1 in entry 0. A channel
// without a key maps to itself.
TEST(ValidationResult, ChannelMaps) {
  struct Case {
    std::string keys;
    int channels;
    std::vector<int> map;
  };
  // "1=2" with "2=2" shows that two channels may share one source, leaving channel 1 unused. In
  // the four-channel rotation, "5=1" has no effect because the module has no channel 5. In the
  // last case $20 is 32, so entry 0 becomes 31.
  const Case cases[] = {
      {"", 4, {0, 1, 2, 3}},
      {"1=2\n2=1\n", 4, {1, 0, 2, 3}},
      {"1=2\n2=2\n", 4, {1, 1, 2, 3}},
      {"1=2\n2=3\n3=4\n4=1\n5=1\n", 4, {1, 2, 3, 0}},
      {"1=$20\n32=1\n", 32,
       [] {
         // Starts from each channel mapped to itself, then exchanges the two ends, as "1=$20" and
         // "32=1" ask.
         std::vector<int> map(32);
         for (int c = 0; c < 32; ++c) map[static_cast<std::size_t>(c)] = c;
         map[0] = 31;
         map[31] = 0;
         return map;
       }()},
  };
  for (const Case& c : cases) {
    const ChannelConversion channel =
        valid_orders(channels_with(c.keys), c.channels).channel_conversion;
    EXPECT_TRUE(channel.active);
    // Only entries for the module's own channels are compared; nothing is claimed here about the
    // rest of the map.
    for (int i = 0; i < c.channels; ++i) {
      EXPECT_EQ(channel.channel_map[static_cast<std::size_t>(i)],
                c.map[static_cast<std::size_t>(i)])
          << c.keys << " channel " << i;
    }
  }
}

TEST(ValidationResult, InactiveSectionsStayInactive) {
  const ConversionOrders orders = valid_orders(kRatesOff + kChannelsOff, 8);
  EXPECT_FALSE(orders.rate_conversion.active);
  EXPECT_FALSE(orders.channel_conversion.active);
}

// The first failing check, as the list says it, with the key's line.
TEST(ValidationResult, RefusalNamesTheCheckThatFailed) {
  // `line` is where the offending key stands, counted from 1. It is 0 when a section or key is
  // missing, since there is then no line to point at.
  struct Case {
    std::string text;
    int channels;
    std::uint32_t line;
    std::string reason;
  };
  const Case cases[] = {
      {"", 4, 0, "section [SRCONV] is missing or has no keys"},
      {kRatesOff + "[CHCONV]\nx=1\n", 4, 0, "[CHCONV] has no key 'active'"},
      {"[SRCONV]\nactive=1\nmin_per=54\nbase_freq=8363\n" + kChannelsOff, 4, 0,
       "[SRCONV] has no key 'max_per', which retuning needs when active"},
      {limits("113", "1814", "8363"), 4, 3, "[SRCONV] min_per = 113 is outside 20..108"},
      {limits("54", "4096", "8363"), 4, 4, "[SRCONV] max_per = 4096 is outside 907..4095"},
      {limits("54", "1814", "$1F3F "), 4, 5, "[SRCONV] base_freq = $1F3F is outside 8000..9000"},
      {rates_with("7=499"), 4, 6, "[SRCONV] 7 = 499 is outside 500..50000"},
      {rates_with("7=16726 ; high"), 4, 6,
       "[SRCONV] 7 = 16726 ; high is not a number (it must be 500..50000)"},
      {channels_with("2=9\n"), 4, 5, "[CHCONV] 2 = 9: the module has 4 channels"},
      {channels_with("2=0\n"), 4, 5, "[CHCONV] 2 = 0 is outside 1..4"},
      // The method is checked after every sample rate.
      {kActiveRates + "method=note\n1=499\n" + kChannelsOff, 4, 7,
       "[SRCONV] 1 = 499 is outside 500..50000"},
      {rates_with("method=note"), 4, 6,
       "[SRCONV] method = note is not a retuning method (it must be periods or notes)"},
      {channels_with("1=2\n"), 1, 5, "[CHCONV] 1 = 2: the module has 1 channel"},
  };
  for (const Case& c : cases) {
    ConversionOrders orders;
    ListNotes warnings;
    const std::optional<OrdersProblem> problem = validate_conversion_orders(
        OrdersListReader::from_text(c.text), c.channels, &orders, &warnings);
    // Stops the test before an accepted list would lead to dereferencing an empty optional.
    ASSERT_TRUE(problem.has_value()) << c.reason;
    EXPECT_EQ(problem->describe(), c.reason);
    EXPECT_EQ(problem->line, c.line) << c.reason;
  }
}

// What a run passes over is noted at its line, valid list or not.
TEST(ValidationResult, WarningsForWhatIsPassedOver) {
  // `warnings` holds the complete expected result as pairs of line and text, so a warning too many
  // fails a case just as a missing one does.
  struct Case {
    const char* what;
    std::string text;
    int channels;
    std::vector<std::pair<std::uint32_t, std::string>> warnings;
  };
  const Case cases[] = {
      {"clean list", rates_with("3=16726"), 4, {}},
      {"method is a key of [SRCONV]", rates_with("method=notes"), 4, {}},
      {"active not a number",
       "[SRCONV]\nactive=true\n" + kChannelsOff,
       4,
       {{2, "[SRCONV] active = true is not a number; taken as 0 (inactive)"}}},
      {"limit with a comment",
       limits("54 ; low", "1814", "8363"),
       4,
       {{3, "[SRCONV] min_per = 54 ; low is not a number; taken as 54"}}},
      {"sample key with leading zero",
       rates_with("01=16726"),
       4,
       {{6, "[SRCONV] key '01' is never read: numbered keys are plain numbers, like 1"}}},
      {"sample above 31",
       rates_with("32=16726"),
       4,
       {{6, "[SRCONV] key '32' is never read: sample numbers go up to 31"}}},
      {"unknown key",
       rates_with("rate=16726"),
       4,
       {{6, "[SRCONV] key 'rate' is never read: it is not a key of [SRCONV]"}}},
      {"channel beyond the module",
       channels_with("5=1\n"),
       4,
       {{5, "[CHCONV] key '5' is never read: the module has 4 channels"}}},
      {"channel beyond a one-channel module",
       channels_with("2=1\n"),
       1,
       {{5, "[CHCONV] key '2' is never read: the module has 1 channel"}}},
      {"channel 0",
       channels_with("0=1\n"),
       4,
       {{5, "[CHCONV] key '0' is never read: numbers count from 1"}}},
      {"section typo",
       kRatesOff + kChannelsOff + "[SRCNV]\nactive=1\n",
       4,
       {{5, "section [SRCNV] is never read; did you mean [SRCONV]?"}}},
      {"other section",
       kRatesOff + kChannelsOff + "[extra]\nk=1\n",
       4,
       {{5, "section [extra] is never read"}}},
      {"stray line",
       kRatesOff + "junk\n" + kChannelsOff,
       4,
       {{3, "line is not a section, key or comment: junk"}}},
      {"key before any section",
       "k=1\n" + kRatesOff + kChannelsOff,
       4,
       {{1, "key 'k' before any section is not read"}}},
      {"repeated key",
       kRatesOff + "ACTIVE=1\n" + kChannelsOff,
       4,
       {{3, "[SRCONV] ACTIVE repeats line 2; the value there is used"}}},
      {"cut value",
       kRatesOff + "[CHCONV]\nactive=0\n1=" + std::string(2100, '1') + "\n",
       4,
       {{5, "[CHCONV] 1: value cut to its first 2047 characters"}}},
  };
  for (const Case& c : cases) {
    ConversionOrders orders;
    ListNotes warnings;
    // The returned problem is dropped deliberately: this test is about the warnings, which are
    // compared whether or not the list was accepted.
    validate_conversion_orders(OrdersListReader::from_text(c.text), c.channels, &orders, &warnings);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    // Only kept notes are compared. That is enough while a case expects one warning at most; a
    // case that floods the notes would have to look at dropped() as well.
    for (const ListNote& note : warnings.kept()) got.emplace_back(note.line, note.text);
    EXPECT_EQ(got, c.warnings) << c.what;
  }
}

// The spelling has no leading zeros, which is why a key written "01" does not match number 1.
// Numbers reach 32 because channel keys do, although samples stop at 31.
TEST(NumberKey, IsPlainDecimal) {
  EXPECT_EQ(number_key(1), "1");
  EXPECT_EQ(number_key(31), "31");
  EXPECT_EQ(number_key(32), "32");
}

}  // namespace
}  // namespace vandrel

// The public interface as a caller sees it: the statuses a conversion and an
// inspection end with, and orders settings read from a list and written
// back.
#include <gtest/gtest.h>

#include "module_builder.h"
#include "vandrel/vandrel.h"

namespace vandrel {
namespace {

using State = OrdersSetting::State;

// Rate 16726 is twice the base 8363, so the periods of sample 1 halve, and the limits 54 to 1814
// leave the resulting 214 unclamped. The CHCONV section stays in, though switched off, because a
// list without one is refused as invalid orders.
constexpr std::string_view kRetuneList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
    "[CHCONV]\nactive=0\n";

// One pattern whose single note, period 428 of sample 1, sits in the very first cell, so a test
// can find the converted note at the start of the pattern data.
tools::Bytes four_channel_song() {
  return tools::ModuleBuilder()
      .tag("M.K.")
      .song({0})
      .cell(0, 0, 0, tools::Note{1, 428, 0, 0})
      .sample(1, tools::Sample{"", tools::Bytes(64)})
      .build();
}

TEST(PublicInterface, VersionIsTheProjectVersion) {
  EXPECT_EQ(version(), VANDREL_PROJECT_VERSION);
  EXPECT_EQ(version(), VANDREL_VERSION);
}

TEST(PublicInterface, ConversionStatusesAndTheCommandsExitStatuses) {
  struct Case {
    const char* name;
    tools::Bytes module;
    std::string_view list;
    Status status;
    int exit_status;
  };
  // Each refusal spoils one input and leaves the other good, so the status shows which of the two
  // was rejected.
  const Case cases[] = {
      {"converted", four_channel_song(), kRetuneList, Status::kOk, 0},
      {"short module", tools::Bytes(100), kRetuneList, Status::kModuleInvalid, 7},
      {"list without CHCONV", four_channel_song(), "[SRCONV]\nactive=0\n", Status::kOrdersInvalid,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Conversion result = convert(c.module, c.list, "list.ini");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(command_exit_status(result.status), c.exit_status);
    // A reason goes with a refusal and an output with a success, never the other way round,
    // whereas the check report is filled in either case.
    EXPECT_EQ(result.reason.empty(), c.status == Status::kOk) << result.reason;
    EXPECT_EQ(result.output.empty(), c.status != Status::kOk);
    EXPECT_FALSE(result.check_json.empty());
  }
  // No case above runs out of memory, so for this status only its mapping to an exit status is
  // checked.
  EXPECT_EQ(command_exit_status(Status::kNoMemory), 3);
}

TEST(PublicInterface, ConversionRetunesTheNoteAndKeepsTheLength) {
  const tools::Bytes song = four_channel_song();
  const Conversion result = convert(song, kRetuneList, "list.ini");
  ASSERT_EQ(result.status, Status::kOk) << result.reason;
  ASSERT_EQ(result.output.size(), song.size());
  // A cell keeps its period in 12 bits: the low nibble of its first byte, then the whole second
  // byte. The mask drops the upper nibble, which belongs to the sample number. Here 214 is 0x0D6,
  // read as nibble 0 and byte 0xD6.
  const std::size_t cell = pattern_data_at(kTaggedInstruments);  // pattern 0, row 0, channel 1
  // Sample 1 at twice the base rate: period 428 becomes 214.
  EXPECT_EQ((result.output[cell] & 0x0F) << 8 | result.output[cell + 1], 214);
  // The console text is matched to its last byte, spelling and both newlines included.
  EXPECT_TRUE(result.console.ends_with("Writting output file ... done\n\n"));
}

// A caller sorts warnings by subject and kind, whatever their words.
TEST(PublicInterface, WarningsSayWhatTheyAreAboutAndOfWhatKind) {
  // Period 428 at a quarter of the base rate gives 1712, above max_per
  // 1000; the list has a stray key and drops channels 3 and 4.
  const Conversion result = convert(four_channel_song(),
                                    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1000\n"
                                    "base_freq=8363\n1=2090\nbase_frq=1\n"
                                    "[CHCONV]\nactive=1\n3=1\n4=2\n",
                                    "list.ini");
  ASSERT_EQ(result.status, Status::kOk) << result.reason;
  struct Expected {
    Warning::Subject subject;
    std::string_view kind;
    std::string_view text_begins;
  };
  // The order counts, since entries are compared by position: the list's warnings come before the
  // module's. The stray base_frq is the seventh line of the list, hence the 7 in the first text.
  const Expected expected[] = {
      {Warning::Subject::kList, "list_line", "list.ini:7: "},
      {Warning::Subject::kList, "remap_fates", "list.ini: channels 3 and 4 of the source"},
      {Warning::Subject::kModule, "clamped_notes", "sample 1: 1 note lowered to max_per 1000"},
      // Period 1000 is outside what libxmp and libopenmpt take for ProTracker's.
      {Warning::Subject::kModule, "tracker_changed", "libxmp takes the output for"},
      {Warning::Subject::kModule, "tracker_changed", "libopenmpt takes the output for"},
  };
  // The loop indexes the warnings by the length of the expected table, so a shorter result has to
  // stop the test here.
  ASSERT_EQ(result.warnings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(result.warnings[i].text);
    EXPECT_EQ(result.warnings[i].subject, expected[i].subject);
    EXPECT_EQ(result.warnings[i].kind, expected[i].kind);
    // Only the beginning of each text is fixed; what follows may be reworded without failing the
    // test.
    EXPECT_TRUE(result.warnings[i].text.starts_with(expected[i].text_begins));
  }
}

TEST(PublicInterface, InspectionOfARefusedModuleSaysWhy) {
  const Inspection refused = inspect(tools::Bytes(100), "short.mod");
  EXPECT_EQ(refused.status, Status::kModuleInvalid);
  EXPECT_FALSE(refused.reason.empty());
  // Even a refused module yields JSON, and its error key is what tells a reader of the JSON alone
  // that inspection failed.
  EXPECT_NE(refused.json.find("\"error\""), std::string::npos);
  const Inspection song = inspect(four_channel_song(), "song.mod");
  EXPECT_EQ(song.status, Status::kOk) << song.reason;
  EXPECT_NE(song.json.find("\"song.mod\""), std::string::npos);
}

TEST(PublicInterface, OrdersSettingsAsAConversionReadsThem) {
  // Section names, key names and numbers vary in form on purpose: letter case is ignored, and both
  // $30 and 0x1 are read as hexadecimal. Numbered keys count from 1 and the arrays from 0, so key
  // 31 lands in sample_rate[30]. Reading does not check ranges: -4 is kept as a source channel.
  const OrdersSettings settings = read_orders(
      "[srconv]\nACTIVE=1\nmin_per=$30\nmax_per=lots\n31=22050\n7=\n"
      "[CHCONV]\nactive=0x1\n2=1\n32=-4\n");
  EXPECT_EQ(settings.retune_active.state, State::kNumber);
  EXPECT_EQ(settings.retune_active.value, 1);
  EXPECT_EQ(settings.min_per.value, 0x30);
  EXPECT_EQ(settings.max_per.state, State::kNotNumber);
  EXPECT_EQ(settings.base_freq.state, State::kAbsent);
  EXPECT_EQ(settings.sample_rate[30].value, 22050);
  // A key with nothing after the equals sign is present but not a number, unlike a key that is
  // missing altogether.
  EXPECT_EQ(settings.sample_rate[6].state, State::kNotNumber);
  EXPECT_EQ(settings.sample_rate[0].state, State::kAbsent);
  EXPECT_EQ(settings.remap_active.value, 1);
  EXPECT_EQ(settings.source_channel[1].value, 1);
  EXPECT_EQ(settings.source_channel[31].value, -4);
}

TEST(PublicInterface, TheRetuningMethodIsAWord) {
  // An unknown word is marked as not a number yet carries the periods method as its value, while a
  // missing key leaves the value 0.
  const struct {
    const char* line;
    State state;
    std::int32_t value;
  } cases[] = {{"method=NOTES\n", State::kNumber, kNotesMethod},
               {"method=periods\n", State::kNumber, kPeriodsMethod},
               {"method=semitones\n", State::kNotNumber, kPeriodsMethod},
               {"", State::kAbsent, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const OrdersSettings settings = read_orders(std::string("[SRCONV]\nactive=1\n") + c.line);
    EXPECT_EQ(settings.method.state, c.state);
    EXPECT_EQ(settings.method.value, c.value);
    const OrdersSettings back = read_orders(write_orders(settings).text);
    // Writing leaves out a method that is not a number, so "semitones" comes back as absent with
    // value 0, not as the unknown word it was.
    EXPECT_EQ(back.method.state, c.state == State::kNumber ? State::kNumber : State::kAbsent);
    EXPECT_EQ(back.method.value, c.state == State::kNumber ? c.value : 0);
  }
}

// Retuning active, with the limits of the examples.
OrdersSettings retuning_at_the_default_limits() {
  // Whatever is not set here stays absent, including the method, the sample rates and the whole
  // channel remap.
  OrdersSettings settings;
  settings.retune_active = {State::kNumber, 1};
  settings.min_per = {State::kNumber, 54};
  settings.max_per = {State::kNumber, 1814};
  settings.base_freq = {State::kNumber, 8363};
  return settings;
}

TEST(PublicInterface, WrittenOrdersReadBackAndConvert) {
  OrdersSettings settings = retuning_at_the_default_limits();
  settings.sample_rate[0] = {State::kNumber, 16726};
  settings.sample_rate[1] = {State::kNotNumber, 0};
  settings.source_channel[0] = {State::kNumber, 2};  // remap stays off: active absent
  const std::string text = write_orders(settings).text;
  const OrdersSettings back = read_orders(text);
  EXPECT_EQ(back.min_per.value, 54);
  EXPECT_EQ(back.sample_rate[0].value, 16726);
  EXPECT_EQ(back.sample_rate[1].state, State::kAbsent);
  // The absent switch is written out as active=0, so it reads back as a number. The channel key
  // below it survives as well, but has no effect on the conversion while the remap is off.
  EXPECT_EQ(back.remap_active.state, State::kNumber);
  EXPECT_EQ(back.remap_active.value, 0);
  EXPECT_EQ(back.source_channel[0].value, 2);
  // The written list is complete: it converts as the hand-written one does.
  const tools::Bytes song = four_channel_song();
  EXPECT_EQ(convert(song, text, "written.ini").output,
            convert(song, kRetuneList, "list.ini").output);
}

TEST(PublicInterface, WrittenOrdersPutNamedKeysBeforeNumberedOnes) {
  OrdersSettings settings = retuning_at_the_default_limits();
  settings.sample_rate[1] = {State::kNumber, 4182};
  settings.sample_rate[30] = {State::kNumber, -22050};
  settings.method = {State::kNumber, kNotesMethod};
  // A switch that is not a number is written as 0 even though its value says 1: the state decides,
  // not the value. For the same reason source channel 4, set below, gets no line at all.
  settings.remap_active = {State::kNotNumber, 1};
  settings.source_channel[0] = {State::kNumber, 2};
  settings.source_channel[3] = {State::kNotNumber, 4};
  const WrittenOrders written = write_orders(settings);
  EXPECT_EQ(written.status, Status::kOk);
  EXPECT_EQ(written.text,
            "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\nmethod=notes\n2=4182\n"
            "31=-22050\n\n[CHCONV]\nactive=0\n1=2\n");
  // With nothing set, both sections and their switches are still written, which keeps the list
  // complete enough to convert.
  EXPECT_EQ(write_orders(OrdersSettings{}).text, "[SRCONV]\nactive=0\n\n[CHCONV]\nactive=0\n");
  EXPECT_EQ(read_orders(written.text).status, Status::kOk);
}

}  // namespace
}  // namespace vandrel

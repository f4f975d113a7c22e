// Instrument records read from a built header: names, word counts turned
// into bytes, the signed finetune nibble, and the sample data announced;
// what a record's loop means, and when a record holds nothing.
#include "module/instrument_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image_of.h"
#include "module_builder.h"

namespace vandrel {
namespace {

std::string name_of(const InstrumentRecord& record) {
  return std::string(record.name.begin(), record.name.end());
}

TEST(InstrumentRecord, ReadsEveryFieldInBytes) {
  tools::ModuleBuilder builder;
  builder.sample(1, {"first", tools::Bytes(64), 40, 0x07, 8, 32})
      .sample(2, {std::string(22, 'n'), tools::Bytes(131070), 64, 0x08, 0, 0})
      .sample(31, {"last", tools::Bytes(4), 0, 0x0F, 2, 2});
  const ModuleImage image = image_of(builder.build());
  const ModuleLayout layout = detect_layout(image);

  const InstrumentRecord first = read_instrument_record(image, layout, 1);
  EXPECT_EQ(name_of(first), std::string("first") + std::string(17, '\0'));
  EXPECT_EQ(first.length, 64u);
  EXPECT_EQ(first.finetune, 7);
  EXPECT_EQ(first.volume, 40);
  EXPECT_EQ(first.loop_start, 8u);
  EXPECT_EQ(first.loop_length, 32u);

  // 65535 words, the largest length a record holds; finetune 8 is -8.
  const InstrumentRecord second = read_instrument_record(image, layout, 2);
  EXPECT_EQ(name_of(second), std::string(22, 'n'));
  EXPECT_EQ(second.length, 131070u);
  EXPECT_EQ(second.finetune, -8);
  EXPECT_EQ(second.loop_length, 2u);  // one word: no loop

  const InstrumentRecord last = read_instrument_record(image, layout, 31);
  EXPECT_EQ(last.finetune, -1);
  EXPECT_EQ(last.volume, 0);
  EXPECT_EQ(last.loop_start, 2u);

  EXPECT_EQ(read_instrument_record(image, layout, 3).length, 0u);
  EXPECT_EQ(announced_sample_bytes(image, layout), 64u + 131070u + 4u);
}

TEST(InstrumentRecord, UntaggedModuleCountsItsFifteenRecordsOnly) {
  tools::ModuleBuilder builder;
  builder.tag("").sample(15, {"fifteenth", tools::Bytes(100), 64, 0, 0, 0});
  tools::Bytes bytes = builder.build();
  // Where a 31-record header would hold record 16's length, this one has
  // its order table; it must not count as a length.
  bytes.at(instrument_record_at(16) + kRecordLengthOffset) = 0x7F;
  const ModuleImage image = image_of(bytes);
  EXPECT_EQ(read_instrument_record(image, detect_layout(image), 15).length, 100u);
  EXPECT_EQ(announced_sample_bytes(image, detect_layout(image)), 100u);
}

InstrumentRecord record_with(std::size_t length, std::size_t loop_start, std::size_t loop_length) {
  InstrumentRecord record;
  record.length = length;
  record.loop_start = loop_start;
  record.loop_length = loop_length;
  return record;
}

TEST(InstrumentRecord, LoopsOnlyWithMoreThanOneWordInsideTheSample) {
  const struct {
    std::size_t length, loop_start, loop_length;
    bool loops, past_end;
  } cases[] = {
      {64, 0, 2, false, false},   // one word: no loop
      {64, 0, 0, false, false},   // no loop either, as some trackers store it
      {64, 40, 2, false, false},  // a start without a loop is no fault
      {64, 0, 64, true, false},  {64, 32, 32, true, false}, {64, 8, 4, true, false},
      {64, 32, 34, false, true}, {64, 64, 4, false, true},  {0, 0, 4, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.loop_start) + " " +
                 std::to_string(c.loop_length));
    const InstrumentRecord record = record_with(c.length, c.loop_start, c.loop_length);
    EXPECT_EQ(record_loops(record), c.loops);
    EXPECT_EQ(loop_past_end(record), c.past_end);
  }
}

TEST(InstrumentRecord, BlankOnlyWhenEveryFieldIsZero) {
  EXPECT_TRUE(record_is_blank(record_with(0, 0, 0)));
  EXPECT_TRUE(record_is_blank(record_with(0, 0, 2)));
  const std::function<void(InstrumentRecord&)> changes[] = {
      [](InstrumentRecord& r) { r.name[21] = 'x'; },  // a name of one last byte
      [](InstrumentRecord& r) { r.length = 2; },      [](InstrumentRecord& r) { r.finetune = -3; },
      [](InstrumentRecord& r) { r.volume = 1; },      [](InstrumentRecord& r) { r.loop_start = 2; },
      [](InstrumentRecord& r) { r.loop_length = 4; },
  };
  for (const auto& change : changes) {
    InstrumentRecord record = record_with(0, 0, 2);
    change(record);
    EXPECT_FALSE(record_is_blank(record));
  }
}

}  // namespace
}  // namespace vandrel

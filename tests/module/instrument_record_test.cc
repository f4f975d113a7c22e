// Instrument records read from a built header: names, word counts turned
// into bytes, the signed finetune nibble, and the sample data announced.
#include "module/instrument_record.h"

#include <gtest/gtest.h>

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

  const InstrumentRecord first = read_instrument_record(image, 1);
  EXPECT_EQ(name_of(first), std::string("first") + std::string(17, '\0'));
  EXPECT_EQ(first.length, 64u);
  EXPECT_EQ(first.finetune, 7);
  EXPECT_EQ(first.volume, 40);
  EXPECT_EQ(first.loop_start, 8u);
  EXPECT_EQ(first.loop_length, 32u);

  // 65535 words, the largest length a record holds; finetune 8 is -8.
  const InstrumentRecord second = read_instrument_record(image, 2);
  EXPECT_EQ(name_of(second), std::string(22, 'n'));
  EXPECT_EQ(second.length, 131070u);
  EXPECT_EQ(second.finetune, -8);
  EXPECT_EQ(second.loop_length, 2u);  // one word: no loop

  const InstrumentRecord last = read_instrument_record(image, 31);
  EXPECT_EQ(last.finetune, -1);
  EXPECT_EQ(last.volume, 0);
  EXPECT_EQ(last.loop_start, 2u);

  EXPECT_EQ(read_instrument_record(image, 3).length, 0u);
  EXPECT_EQ(announced_sample_bytes(image, detect_layout(image)), 64u + 131070u + 4u);
}

TEST(InstrumentRecord, UntaggedModuleCountsItsFifteenRecordsOnly) {
  tools::ModuleBuilder builder;
  builder.tag("").sample(15, {"fifteenth", tools::Bytes(100), 64, 0, 0, 0});
  tools::Bytes bytes = builder.build();
  // Where a 31-record header would hold record 16's length, this one has
  // its order table; it must not count as a length.
  bytes.at(instrument_record_at(16) + kRecordLengthOffset) = 0x7F;
  const ModuleImage image = image_of(bytes);
  EXPECT_EQ(read_instrument_record(image, 15).length, 100u);
  EXPECT_EQ(announced_sample_bytes(image, detect_layout(image)), 100u);
}

}  // namespace
}  // namespace vandrel

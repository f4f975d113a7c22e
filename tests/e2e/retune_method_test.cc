// The method key of [SRCONV] in whole runs: lists without it convert as
// before, method=periods the same, and method=notes changes nothing but
// pattern periods and finetune nibbles; its report and its refusals.
#include <gtest/gtest.h>

#include <random>

#include "module/module_header.h"
#include "module/pattern_grid.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

// A random but repeatable 8-channel module goes through whole runs whose lists differ only in the
// method line. The tests compare output files byte by byte, or sort each changed byte by its place
// in the module, and look for the method's name in the reports. Lists are put together as kRates,
// the method line, then kChannelsOff.
constexpr int kChannels = 8;

// Notes, sampleless notes, empty cells and effects at random, for samples
// 1..9 whose finetunes run through the whole range.
Bytes busy_module() {
  // The fixed seed gives the same module on every call. Plain remainders are used because the
  // standard fixes the generator's numbers but not those of its distributions.
  std::mt19937 random(27);
  ModuleBuilder module;
  module.tag("8CHN").channels(kChannels).song({0, 1, 2}).trailing({1, 2, 3});
  for (int s = 1; s <= 9; ++s) {
    module.sample(s, {"s" + std::to_string(s), Bytes(32, 0x20), 64, (s * 5) % 16, 0, 32});
  }
  for (int p = 0; p < 3; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < kChannels; ++c) {
        // Kinds 0 to 2 give a cell no sample and kind 9 no period. The other periods run from 28
        // to 3527, beyond both limits in kRates and still within the 12 bits a cell has for them.
        const int kind = static_cast<int>(random() % 10);
        Note note;
        note.sample = kind < 3 ? 0 : static_cast<int>(random() % 10);
        note.period = kind == 9 ? 0 : 28 + static_cast<int>(random() % 3500);
        note.effect = static_cast<int>(random() % 16);
        note.param = static_cast<int>(random() % 256);
        module.cell(p, r, c, note);
      }
    }
  }
  return module.build();
}

// Samples 4, 7 and 8 have no rate. The text must end inside [SRCONV], because the tests append the
// method line to it.
const std::string kRates =
    "[SRCONV]\nactive=1\nmin_per=40\nmax_per=2000\nbase_freq=8363\n1=22050\n2=4181\n3=16726\n"
    "5=44100\n6=8500\n9=11025\n";
const std::string kChannelsOff = "[CHCONV]\nactive=0\n";

// The caller owns the directory, so outputs of several runs can lie side by side under different
// names; in.mod and list.ini are overwritten each time.
ProcessResult convert(ScratchDir& dir, const Bytes& source, const std::string& list,
                      const std::string& output) {
  dir.write("in.mod", source);
  dir.write("list.ini", list);
  return run_vandrel(dir, {"in.mod", output, "list.ini"});
}

TEST(RetuneMethod, PeriodsIsTheDefaultByteForByte) {
  ScratchDir dir;
  const Bytes source = busy_module();
  const ProcessResult without = convert(dir, source, kRates + kChannelsOff, "without.mod");
  const ProcessResult periods =
      convert(dir, source, kRates + "method=periods\n" + kChannelsOff, "periods.mod");
  ASSERT_EQ(without.exit_code, 0) << without.err;
  EXPECT_EQ(periods.exit_code, 0);
  EXPECT_EQ(periods.out, without.out);
  EXPECT_EQ(periods.err, without.err);
  EXPECT_EQ(read_file(dir / "periods.mod"), read_file(dir / "without.mod"));
  // Makes sure that the equal outputs above come from a real conversion.
  EXPECT_NE(read_file(dir / "without.mod"), source);
}

TEST(RetuneMethod, NotesChangesOnlyPeriodsAndFinetuneNibbles) {
  ScratchDir dir;
  const Bytes source = busy_module();
  const ProcessResult run =
      convert(dir, source, kRates + "method=notes\n" + kChannelsOff, "notes.mod");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Converting periods ... done"), std::string::npos);
  const Bytes output = read_file(dir / "notes.mod");
  ASSERT_EQ(output.size(), source.size());
  ModuleLayout layout;
  layout.channels = kChannels;
  layout.patterns = 3;
  std::size_t periods_changed = 0;
  for (std::size_t at = 0; at < source.size(); ++at) {
    if (output[at] == source[at]) continue;
    const bool in_grid = at >= layout.pattern_data_offset && at < grid_end(layout);
    // For bytes before the grid this subtraction wraps around, so in_cell means something only
    // together with in_grid.
    const std::size_t in_cell = (at - layout.pattern_data_offset) % kCellSize;
    if (in_grid && in_cell <= 1) {
      // A cell's first byte keeps its sample bits.
      if (in_cell == 0) {
        EXPECT_EQ(output[at] & 0xF0, source[at] & 0xF0) << at;
      }
      // Counts bytes, not cells: a cell whose two period bytes both change adds 2.
      ++periods_changed;
      continue;
    }
    bool finetune = false;
    // These are the samples with a rate in kRates. A change to the finetune of 4, 7 or 8, or to a
    // cell's last two bytes, fails below.
    for (const int s : {1, 2, 3, 5, 6, 9}) {
      finetune = finetune || at == instrument_record_at(s) + kRecordFinetuneOffset;
    }
    EXPECT_TRUE(finetune) << "byte " << at << " changed";
    EXPECT_EQ(output[at] & 0xF0, source[at] & 0xF0) << at;
  }
  EXPECT_GT(periods_changed, 500u);
}

// The cents are what rounding to eighths of a semitone leaves: 22,050 over 8,363 Hz is about
// 134.27 eighths, 134 are used, and 0.27 of 12.5 cents is about 3.4.
TEST(RetuneMethod, CheckNamesTheMethod) {
  ScratchDir dir;
  dir.write("in.mod", busy_module());
  dir.write("list.ini", kRates + "method=notes\n" + kChannelsOff);
  const ProcessResult text = run_vandrel(dir, {"--check", "in.mod", "list.ini"});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_NE(text.out.find(" - retuning: base_freq 8363, periods kept within 40..2000, by notes\n"),
            std::string::npos);
  // 22,050 Hz: 134 eighths with sample 1's finetune 5: 139, 17 semitones and +3.
  EXPECT_NE(text.out.find("     by notes: 17 semitones up, finetune 5 to 3, 3.42 cents flat\n"),
            std::string::npos)
      << text.out;
  const ProcessResult json = run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"});
  EXPECT_NE(json.out.find("\"method\":\"notes\""), std::string::npos) << json.out;
}

TEST(RetuneMethod, AnUnknownMethodIsAListError) {
  ScratchDir dir;
  const ProcessResult run =
      convert(dir, busy_module(), kRates + "method=semitones\n" + kChannelsOff, "out.mod");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_NE(run.out.find(kOrdersInvalid), std::string::npos);
  EXPECT_EQ(run.err,
            "vandrel: list.ini:12: [SRCONV] method = semitones is not a retuning method (it must "
            "be periods or notes)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
}

}  // namespace
}  // namespace vandrel::testing

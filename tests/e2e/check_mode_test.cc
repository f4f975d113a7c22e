// vandrel --check against real conversions of the same inputs: the same
// standard output up to the write line, the same status, and report counts
// equal to the cells and bytes that changed in the converted file; and the
// clamping counts of a module built to reach both limits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vandrel/vandrel.h"
#include "module/pattern_grid.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using Json = nlohmann::json;
using tools::ModuleBuilder;

// Channel 1 plays sample 1, channel 2 sample 2 and channel 3 sample 3, with
// notes that name no sample in later patterns; channel 4 is empty.
tools::Bytes six_channel_song() {
  ModuleBuilder module;
  module.tag("6CHN").channels(6).song({0, 1, 2}).trailing({1, 2, 3});
  // Repeating the patterns with the same cells lets a song of three patterns test samples that
  // carry over from one pattern into the next.
  for (int pattern = 0; pattern < 3; ++pattern) {
    for (int row = 0; row < 64; row += 4) {
      // The channel argument counts from 0, so this is channel 1. Periods climb from 113 at row 0
      // to 113 + 60 * 11 = 773 at row 60. Sample 1 is named only at row 0, so the pattern's other
      // 15 notes have to be credited to the sample the channel already plays.
      module.cell(pattern, row, 0, {row == 0 ? 1 : 0, 113 + row * 11});
      module.cell(pattern, row + 1, 1, {2, 856 - row * 5, 0xC, 0x20});
      module.cell(pattern, row + 2, 2, {row % 16 == 0 ? 3 : 0, 428});
      // Period 0 means no note here. Sample 4 is named but never sounds, so a rate listed for it
      // has no period to change.
      module.cell(pattern, row + 3, 5, {row == 0 ? 4 : 0, 0, 0xF, 6});
    }
  }
  return module.build();
}

// The same notes in an 8-channel module stored as pattern pairs, with
// channels 7 and 8 playing what channels 1 and 2 play.
tools::Bytes paired_song() {
  ModuleBuilder module;
  // The song list steps by two because each 8-channel pattern is stored as a pair, while the cell
  // calls below still count whole patterns 0, 1 and 2.
  module.tag("FLT8").channels(8).pattern_pairs().song({0, 2, 4}).trailing({1, 2, 3});
  for (int pattern = 0; pattern < 3; ++pattern) {
    for (int row = 0; row < 64; row += 4) {
      for (const int channel : {0, 6})
        module.cell(pattern, row, channel, {row == 0 ? 1 : 0, 113 + row * 11});
      for (const int channel : {1, 7})
        module.cell(pattern, row + 1, channel, {2, 856 - row * 5, 0xC, 0x20});
      module.cell(pattern, row + 2, 2, {row % 16 == 0 ? 3 : 0, 428});
      module.cell(pattern, row + 3, 5, {row == 0 ? 4 : 0, 0, 0xF, 6});
    }
  }
  return module.build();
}

// These rates stay just inside both limits for the songs above. Sample 1 at twice base_freq halves
// its periods, the lowest being 113 / 2 = 56.5, above 54. Sample 2 gives at most 856 * 8363 / 4000
// = 1789.7, below 1814.
const std::string kRetune =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4000\n4=9000\n"
    "[CHCONV]\nactive=0\n";
// The key is the output channel and the value the source channel it is filled from. Channels with
// no key, here 4 and 5, keep their own notes.
const std::string kRemap = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=3\n2=3\n3=1\n6=2\n";
// The narrower limits force clamping: sample 3 gives 428 * 8000 / 44100 = 77.6, below 100. The
// remapping swaps channels 1 and 6 and copies channel 2 into channel 4, so retuned notes are also
// moved and duplicated.
const std::string kBoth =
    "[SRCONV]\nactive=1\nmin_per=100\nmax_per=1000\nbase_freq=8000\n3=44100\n1=7808\n"
    "[CHCONV]\nactive=1\n1=6\n6=1\n4=2\n";
const std::string kInvalid = "[SRCONV]\nactive=1\nmin_per=5\n[CHCONV]\nactive=0\n";

struct CheckCase {
  const char* name;
  tools::Bytes module;
  std::string list;
  // Size of the cell grid: patterns * rows * channels * cell size, by default for the six-channel
  // song. It is read only when the run succeeds, so a refused case can leave the default.
  std::size_t pattern_bytes = 3 * 64 * 6 * kCellSize;
};

// The whole differing cells and bytes between two files of equal length.
std::pair<std::size_t, std::size_t> changes(const tools::Bytes& before, const tools::Bytes& after,
                                            std::size_t grid_start, std::size_t grid_end) {
  std::size_t cells = 0, bytes = 0;
  for (std::size_t at = grid_start; at < grid_end; at += kCellSize) {
    // A cell counts once however many of its bytes differ. Stepping by whole cells works for
    // paired patterns too, since pairing changes the order of the cells and not their size.
    cells += !std::equal(before.begin() + static_cast<std::ptrdiff_t>(at),
                         before.begin() + static_cast<std::ptrdiff_t>(at + kCellSize),
                         after.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Bytes are compared over the whole file, not just the grid, so a change to the header or sample
  // data would make this total disagree with the report.
  for (std::size_t i = 0; i < before.size(); ++i) bytes += before[i] != after[i];
  return {cells, bytes};
}

class CheckAgainstRun : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckAgainstRun, PrintsWhatTheRunPrintsAndCountsWhatItChanged) {
  const CheckCase& c = GetParam();
  ScratchDir dir;
  dir.write("in.mod", c.module);
  dir.write("list.ini", c.list);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
  const ProcessResult check = run_vandrel(dir, {"--check", "in.mod", "list.ini"});
  const ProcessResult json_check = run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"});

  EXPECT_EQ(check.exit_code, run.exit_code);
  EXPECT_EQ(json_check.exit_code, run.exit_code);
  // The check has no OUTPUT to name where the run names out.mod.
  std::string check_err = run.err;
  if (const std::size_t at = check_err.find("out.mod is a copy"); at != std::string::npos) {
    check_err.replace(at, 7, "the output");
  }
  EXPECT_EQ(check.err, check_err);
  EXPECT_EQ(json_check.err, check_err);
  const Json report = Json::parse(json_check.out);
  EXPECT_EQ(report["status"], run.exit_code);
  if (run.exit_code != 0) {
    // A refused run: the same lines, its failure message last, no report.
    EXPECT_EQ(check.out, run.out);
    EXPECT_EQ(report["console"], run.out);
    EXPECT_EQ(report["reason"], run.err.substr(9, run.err.size() - 10));  // "vandrel: ", "\n"
    EXPECT_TRUE(report["cells_changed"].is_null());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
    return;
  }
  ASSERT_TRUE(run.out.ends_with(kWriteDone));
  const std::string before_write = run.out.substr(0, run.out.size() - kWriteDone.size());
  EXPECT_EQ(check.out.substr(0, before_write.size()), before_write);
  EXPECT_EQ(check.out.substr(before_write.size()).rfind("Check only, nothing written:\n", 0), 0u);
  EXPECT_EQ(report["console"], before_write);
  EXPECT_TRUE(report["reason"].is_null());

  const tools::Bytes output = read_file(dir / "out.mod");
  ASSERT_EQ(output.size(), c.module.size());
  const std::size_t start = pattern_data_at(kTaggedInstruments);
  const auto [cells, bytes] = changes(c.module, output, start, start + c.pattern_bytes);
  EXPECT_EQ(report["cells_changed"], cells);
  EXPECT_EQ(report["bytes_changed"], bytes);
  EXPECT_NE(check.out.find(" - changed: " + std::to_string(cells) + " cells, " +
                           std::to_string(bytes) + " bytes\n"),
            std::string::npos)
      << check.out;

  // The browser page gets the same object from the run held in memory.
  const Conversion in_memory = convert(c.module, c.list, "list.ini");
  Json from_memory = Json::parse(in_memory.check_json);
  for (Json& warning : from_memory["warnings"]) {
    warning = with_operands(warning.get<std::string>(), "", "in.mod");
  }
  EXPECT_EQ(from_memory, report);
  EXPECT_EQ(in_memory.output, output);
}

// The name of each case becomes part of the test name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Lists, CheckAgainstRun,
    ::testing::Values(CheckCase{"NothingToDo", six_channel_song(), kNoConversionList},
                      CheckCase{"Retuning", six_channel_song(), kRetune},
                      CheckCase{"Remapping", six_channel_song(), kRemap},
                      CheckCase{"Both", six_channel_song(), kBoth},
                      CheckCase{"InvalidList", six_channel_song(), kInvalid},
                      CheckCase{"PatternPairs", paired_song(), kBoth, 3 * 64 * 8 * kCellSize},
                      CheckCase{"RefusedModule",
                                ModuleBuilder().tag("FLT3").channels(3).song({0}).build(),
                                kNoConversionList}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(CheckReport, RemapNamesWhereEachOutputChannelComesFrom) {
  ScratchDir dir;
  dir.write("in.mod", six_channel_song());
  dir.write("list.ini", kRemap);
  const Json report =
      Json::parse(run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"}).out);
  // The map lists the source for output channels 1 to 6 in order. Source 3 feeds both 1 and 2, so
  // it is duplicated. Source 6 feeds none, since output 6 now takes channel 2, so it is dropped.
  EXPECT_EQ(report["remap"], Json::parse(R"({"map": [3, 3, 1, 4, 5, 2],
      "dropped": [6], "duplicated": [3]})"));
  // A conversion that is switched off is reported as null, not as an empty list.
  EXPECT_TRUE(report["retune"].is_null());
  EXPECT_TRUE(report["rate_conversion"].is_null());
}

// Sample 1 at 4,000 Hz and sample 2 at 44,100 Hz against base_freq 8,363,
// limits 54..1814. The retuned periods, computed by hand:
//   sample 1: 1000 -> 2090.75 -> 2091 (clamped to 1814), 400 -> 836,
//             900 -> 1881.7 -> 1882 (clamped), and a note naming no sample
//             that plays sample 1: 500 -> 1045.4 -> 1045
//   sample 2: 113 -> 21.4 -> 21 (clamped to 54), 428 -> 81.2 -> 81
// Loaded as table notes, the unclamped ones play (cents from the source's
// table note times rate / base_freq):
//   sample 1: 400 as 404, 836 as 856: 404 * 8363 / 4000 = 844.7, -23.0;
//             500 as 508, 1045 as 1016: 508 * 8363 / 4000 = 1062.1, +76.8
//   sample 2: 428, 81 as 80: 428 * 8363 / 44100 = 81.17, +25.0
// By notes, 96 * log2(rate / 8363) is -102.1, +230.3 and -6.1 eighths of a
// semitone: -102 = 8 * -13 + 2, 230 = 8 * 29 - 2, -6 = 8 * -1 + 2.
TEST(CheckReport, CountsClampsAtEachLimitWithTheFirstOne) {
  ModuleBuilder module;
  module.tag("M.K.").song({0, 1});
  module.cell(0, 2, 3, {1, 400});
  module.cell(0, 7, 3, {1, 1000});  // the first clamp
  module.cell(1, 0, 0, {1, 900});
  module.cell(1, 9, 3, {0, 500});  // channel 4 still plays sample 1
  module.cell(0, 5, 1, {2, 428});
  module.cell(1, 1, 2, {2, 113});
  ScratchDir dir;
  dir.write("in.mod", module.build());
  dir.write("list.ini", std::string("[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\n"
                                    "base_freq=8363\n1=4000\n2=44100\n5=8000\n"
                                    "[CHCONV]\nactive=0\n"));
  const ProcessResult text = run_vandrel(dir, {"--check", "in.mod", "list.ini"});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.out.substr(text.out.find("Check only")),
            "Check only, nothing written:\n"
            " - retuning: base_freq 8363, periods kept within 54..1814\n"
            "   sample 1: rate 4000 (12.77 semitones down), 4 notes retuned, 0 clamped at 54, "
            "2 clamped at 1814 (the first at pattern 0, row 7, channel 4: period 1000 gave 2091, "
            "written 1814), "
            "periods after 836..1814\n"
            "     shift: 1276.82 cents down (12 semitones and 76.82 cents)\n"
            "     by periods: 2 of 2 notes between table notes, up to 76.82 cents sharp where "
            "loaded as table notes\n"
            "     by notes: 13 semitones down, finetune 0 to 2, 1.82 cents sharp\n"
            "   sample 2: rate 44100 (28.78 semitones up), 2 notes retuned, 1 clamped at 54, "
            "0 clamped at 1814 (the first at pattern 1, row 1, channel 3: period 113 gave 21, "
            "written 54), "
            "periods after 54..81\n"
            "     shift: 2878.42 cents up (28 semitones and 78.42 cents)\n"
            "     by periods: 1 of 1 note between table notes, up to 25.02 cents sharp where "
            "loaded as table notes\n"
            "     by notes: 29 semitones up, finetune 0 to -2, 3.42 cents flat\n"
            "   sample 5: rate 8000 (0.77 semitones down), 0 notes retuned, 0 clamped at 54, "
            "0 clamped at 1814\n"
            "     shift: 76.82 cents down (0 semitones and 76.82 cents)\n"
            "     by periods: 0 of 0 notes between table notes\n"
            "     by notes: 1 semitone down, finetune 0 to 2, 1.82 cents sharp\n"
            " - play order: 0 notes without a sample number decided by play order (the song "
            "plays another sample than storage order gives), retuned by storage order's "
            "(sample_order=storage)\n"
            " - remapping: not asked for\n"
            " - changed: 6 cells, 11 bytes\n");

  const Json report =
      Json::parse(run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"}).out);
  EXPECT_EQ(report["rate_conversion"],
            Json::parse(R"({"base_freq": 8363, "min_per": 54, "max_per": 1814,
                "method": "periods"})"));
  ASSERT_EQ(report["retune"].size(), 3u);
  EXPECT_EQ(report["retune"][0], Json::parse(R"({"sample": 1, "rate": 4000, "semitones": -12.77,
      "notes_retuned": 4, "clamped_low": 0, "clamped_high": 2,
      "first_clamp": {"pattern": 0, "row": 7, "channel": 4, "period": 1000, "retuned": 2091,
                      "written": 1814},
      "lowest_period": 836, "highest_period": 1814, "shift_cents": -1276.82,
      "by_periods": {"notes": 2, "off_table": 2, "worst_cents": 76.82},
      "by_notes": {"semitones": -13, "finetune_before": 0, "finetune_after": 2,
                   "sets_finetune": true, "residual_cents": 1.82}})"));
  EXPECT_EQ(report["retune"][1]["clamped_low"], 1);
  EXPECT_EQ(report["retune"][1]["first_clamp"]["retuned"], 21);
  EXPECT_EQ(report["retune"][2]["notes_retuned"], 0);
  EXPECT_TRUE(report["retune"][2]["first_clamp"].is_null());
  EXPECT_TRUE(report["retune"][2]["lowest_period"].is_null());
  EXPECT_TRUE(report["retune"][2]["by_periods"]["worst_cents"].is_null());
  EXPECT_TRUE(report["remap"].is_null());
  EXPECT_EQ(report["play_order"], Json::parse(R"({"sample_order": "storage", "decided": 0,
      "first": null, "several": 0, "unplayed": 0})"));
}

// A song that jumps over the pattern stored before the one it plays next:
// the check counts the note whose sample the song decides, with the first
// place, in text and JSON, for either sample order.
TEST(CheckReport, CountsTheNotesPlayOrderDecides) {
  ModuleBuilder module;
  module.tag("M.K.").song({0, 1, 2});
  module.cell(0, 0, 0, {1, 428});
  module.cell(0, 1, 3, {0, 0, 0xB, 2});  // position 0 jumps to position 2
  module.cell(1, 0, 0, {2, 428});
  module.cell(2, 5, 0, {0, 428});  // plays sample 1; sample 2 as stored
  module.cell(2, 6, 0, {0, 428});
  ScratchDir dir;
  dir.write("in.mod", module.build());
  for (const std::string order : {"storage", "song"}) {
    SCOPED_TRACE(order);
    dir.write("list.ini",
              "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n"
              "1=16726\nsample_order=" +
                  order + "\n[CHCONV]\nactive=0\n");
    const ProcessResult text = run_vandrel(dir, {"--check", "in.mod", "list.ini"});
    EXPECT_EQ(text.exit_code, 0);
    EXPECT_NE(text.out.find(" - play order: 2 notes without a sample number decided by play "
                            "order (the song plays another sample than storage order gives), "
                            "retuned by " +
                            std::string(order == "song" ? "the song's" : "storage order's") +
                            " (sample_order=" + order +
                            "); the first at pattern 2, row 5, "
                            "channel 1: sample 1 in the song, 2 in storage order\n"),
              std::string::npos)
        << text.out;
    const Json report =
        Json::parse(run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"}).out);
    EXPECT_EQ(report["play_order"], Json::parse(R"({"sample_order": ")" + order +
                                                R"(", "decided": 2, "first": {"pattern": 2,
        "row": 5, "channel": 1, "song_sample": 1, "stored_sample": 2}, "several": 0,
        "unplayed": 0})"));
    // Sample 1's notes: the one it names, and those the song plays with it.
    EXPECT_EQ(report["retune"][0]["notes_retuned"], order == "song" ? 3 : 1);
  }
}

// With method=notes a clamped note gets the nearest table note within the
// limit, not the limit: the check's text and JSON, compare_pattern and the
// output hold the same period for every clamped note, for either method.
TEST(CheckReport, ClampedNotesAgreeWithTheOutput) {
  ModuleBuilder module;
  module.tag("M.K.").song({0, 1});
  module.cell(0, 4, 1, {1, 1000});  // sample 1 far down: lowered
  module.cell(0, 9, 2, {2, 113});   // sample 2 far up: raised
  module.cell(1, 3, 2, {0, 120});   // raised too, naming no sample
  module.cell(1, 8, 1, {0, 900});
  const tools::Bytes source = module.build();
  ScratchDir dir;
  dir.write("in.mod", source);
  for (const std::string method : {"notes", "periods"}) {
    SCOPED_TRACE(method);
    const std::string list =
        "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1000\nbase_freq=8363\n1=3000\n2=44100\n"
        "method=" +
        method + "\n[CHCONV]\nactive=0\n";
    dir.write("list.ini", list);
    ASSERT_EQ(run_vandrel(dir, {"in.mod", "out.mod", "list.ini"}).exit_code, 0);
    const tools::Bytes output = read_file(dir.path() / "out.mod");
    const auto period_in_output = [&](int pattern, int row, int channel) {
      const std::size_t at =
          module.pattern_data_offset() +
          (static_cast<std::size_t>(pattern * 64 + row) * 4 + static_cast<std::size_t>(channel)) *
              kCellSize;
      return (output[at] & 0x0F) << 8 | output[at + 1];
    };
    int clamped = 0;
    for (int pattern = 0; pattern < 2; ++pattern) {
      const PatternComparison compared = compare_pattern(source, list, "list.ini", pattern);
      ASSERT_EQ(compared.status, Status::kOk);
      for (const ClampedNote& note : compared.clamped) {
        EXPECT_EQ(note.written, period_in_output(pattern, note.row, note.channel - 1));
        ++clamped;
      }
    }
    EXPECT_EQ(clamped, 4);
    const Json report =
        Json::parse(run_vandrel(dir, {"--check", "--json", "in.mod", "list.ini"}).out);
    const Json lowered = report["retune"][0]["first_clamp"];
    const Json raised = report["retune"][1]["first_clamp"];
    EXPECT_EQ(lowered["written"], period_in_output(0, 4, 1));
    EXPECT_EQ(raised["written"], period_in_output(0, 9, 2));
    const int low = period_in_output(0, 9, 2), high = period_in_output(0, 4, 1);
    if (method == "notes") {
      EXPECT_NE(low, 54);
      EXPECT_NE(high, 1000);
    }
    const std::string text = run_vandrel(dir, {"--check", "in.mod", "list.ini"}).out;
    const auto at = [](int written, int limit) {
      return std::to_string(written) +
             (written == limit ? "" : " (within " + std::to_string(limit) + ")");
    };
    EXPECT_NE(text.find("2 clamped at " + at(high, 1000) +
                        " (the first at pattern 0, row 4, "
                        "channel 2: period 1000 gave "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", written " + std::to_string(high) + ")"), std::string::npos) << text;
    EXPECT_NE(text.find("2 clamped at " + at(low, 54) + ", 0 clamped at"), std::string::npos)
        << text;
    EXPECT_NE(text.find(", written " + std::to_string(low) + ")"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vandrel::testing

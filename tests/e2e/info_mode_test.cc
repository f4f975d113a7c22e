// vandrel --info: the text and the JSON description of generated modules
// and of the example (health problems included), several files with broken
// ones among them, the sample table beside names that need escapes, and a
// 15-instrument module. The JSON is read with a real parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <algorithm>
#include <filesystem>
#include <map>

#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using Json = nlohmann::json;
using tools::ModuleBuilder;

// A module with something for every field: a title and a name with bytes
// that need escaping, a looped and an unlooped sample, a record that holds
// only a finetune, notes of a record without sample data, an unplayed
// pattern, a note that plays the sample its channel named in the previous
// pattern, periods off the note table and outside 113..856, a note before
// its channel named a sample, a sample number above 31, trailing bytes.
ModuleBuilder described_module() {
  ModuleBuilder module;
  // Patterns 0 to 2 are stored but the orders name just 0 and 2, with 0 twice. That separates
  // stored notes from played ones in the expected counts and leaves pattern 1 unplayed.
  module.tag("M.K.").title("old \"hit\"\x7F").song({0, 2, 0}).patterns(3);
  // The finetune is a signed four-bit value: 0x0F is 15 - 16 = -1, and 0x0D in record 5 is 13 - 16
  // = -3, while 0x07 stays 7. The tests expect these decoded numbers.
  module.sample(1, {"lead", tools::Bytes(64), 40, 0x0F, 8, 16});
  module.sample(2, {"b\xE9\"s\\", tools::Bytes(32), 64, 0x07, 0, 0});
  // The finetune alone keeps this record in the text table. Without it, record 5 would join the
  // ranges of empty records, which the text test expects as 3..4 and 7..31.
  module.sample(5, {"", {}, 0, 0x0D, 0, 0});
  module.cell(0, 0, 0, {1, 428});
  module.cell(0, 1, 2, {0, 500});  // channel 3 has named no sample yet
  module.cell(0, 63, 1, {2, 100});
  // Pattern 1 is not played, yet this note counts for sample 2, so a channel's sample carries over
  // in stored pattern order and not in song order. For the same reason the bare note at 500 stays
  // without a sample, although channel 3 has named sample 6 by the time the song returns to
  // pattern 0.
  module.cell(1, 0, 1, {0, 900});  // plays sample 2, named in pattern 0
  module.cell(2, 5, 0, {1, 214});
  module.cell(2, 6, 3, {37, 300});  // no module has a sample 37
  module.cell(2, 7, 2, {6, 428});   // record 6 has no sample data
  // With these 10 bytes the file is 1084 + 3072 + 96 + 10 = 4262 bytes long. Changing any cell or
  // sample of this module shifts the expectations of several tests below, which spell out its
  // counts and texts.
  module.trailing(tools::Bytes(10, 0xAA));
  return module;
}

// Options go before the paths and the paths keep the caller's order, which the tests with several
// files rely on. Tests that need further options build their own argument list and call
// run_vandrel directly.
ProcessResult run_info(const ScratchDir& dir, const std::vector<std::string>& paths, bool json) {
  std::vector<std::string> args = {"--info"};
  if (json) args.push_back("--json");
  args.insert(args.end(), paths.begin(), paths.end());
  return run_vandrel(dir, args);
}

// JSON Lines: one object per line, gathered into an array.
Json parsed(const ProcessResult& run) {
  // The last line must end in a newline too: the loop below stops at the last newline it finds and
  // would leave out an unterminated object without a word.
  EXPECT_EQ(run.out.back(), '\n');
  Json all = Json::array();
  std::size_t start = 0;
  // Each pass takes the text up to the next newline and restarts one past it. For "{}\n{}\n" the
  // passes cover 0..2 and 3..5, then the search from 6 finds nothing and ends the loop.
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    // Text that is not exactly one JSON value, an empty line included, makes the parser throw,
    // which fails the calling test.
    Json object = Json::parse(run.out.substr(start, end - start));
    EXPECT_TRUE(object.is_object()) << object;
    all.push_back(std::move(object));
  }
  return all;
}

TEST(InfoText, DescribesEveryField) {
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  dir.write("song.mod", module);
  const ProcessResult run = run_info(dir, {"song.mod"}, false);
  // Warnings and health problems are findings, not failures: the module has plenty of both, and
  // still the status is 0 and standard error stays empty.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // The whole output is compared, so column widths and section order count as well. Sample 1 shows
  // 2 notes but 3 played: the one in pattern 0 sounds at two orders, the one in pattern 2 at one.
  // Samples 2 and 5 were given loop length 0 and are expected with length 2 and no loop.
  EXPECT_EQ(
      run.out,
      "song.mod\n"
      " - title: \"old \\\"hit\\\"\\x7F\"\n"
      " - size: " +
          std::to_string(module.size()) + " bytes\n" + summary(4, "M.K.", 3) +
          " - format: ProTracker 4-channel (M.K.)\n"
          " - song length: 3\n"
          " - orders: 0 2 0\n"
          " - unplayed patterns: 1\n"
          " - announced: 1084 header + 3072 patterns + 96 sample data bytes\n"
          " - trailing bytes: 10\n"
          " - missing bytes: 0\n"
          " - samples:\n"
          "   #  name                       length fine  vol     loop loop len loops  notes played "
          "off-table  periods    channels\n"
          "   1  \"lead\"                         64   -1   40        8       16   yes      2      "
          "3         0  214..428   1\n"
          "   2  \"b\\xE9\\\"s\\\\\"                   32    7   64        0        2    no      2 "
          "     2         2  100..900   2\n"
          "   5  \"\"                              0   -3    0        0        2    no      0      "
          "0         0  -          -\n"
          "   6  \"\"                              0    0    0        0        2    no      1      "
          "1         0  428..428   3\n"
          " - empty records: 3..4 7..31\n"
          " - notes of samples without an instrument:\n"
          "   sample 37: 1 note (1 as the song plays, 1 off the note table), periods 300..300, "
          "channels 4\n"
          " - notes before their channel names a sample: 1\n"
          " - warnings:\n"
          "   sample 2: 2 of its 2 notes outside the periods 113..856 (lowest 100, highest 900)\n"
          "   1 note of sample 6, but its record has no sample data\n"
          "   1 note of sample 37, but the module has only 31 instruments\n"
          " - health:\n"
          "   notes_on_empty_sample: sample 6 has no sample data but plays 1 note (1 as the song "
          "plays)\n"
          "   sample_number_above_instruments: 1 cell names sample 37, but the module has only 31 "
          "instruments\n"
          "   trailing_data: 10 bytes follow the sample data\n"
          "   unplayed_patterns: pattern 1 is stored, but no played order names it\n"
          "   off_table_notes: sample 2: 2 of its 2 notes off the note table (players round such "
          "periods to its nearest entry)\n"
          "   off_table_notes: sample 37: 1 of its 1 note off the note table (players round such "
          "periods to its nearest entry)\n"
          "   period_outside_amiga_range: sample 2: 2 of its 2 notes outside the periods 113..856 "
          "(lowest 100, highest 900)\n"
          "\n");
}

TEST(InfoJson, DescribesEveryField) {
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  dir.write("song.mod", module);
  const ProcessResult run = run_info(dir, {"song.mod"}, true);
  EXPECT_EQ(run.exit_code, 0);
  // One module: one object, alone on standard output.
  const Json& m = Json::parse(run.out);
  // Stops the test if the output is no object, since the lookups below all go by key. The
  // reference is const, so a lookup cannot add an absent key; each key read here has to be
  // present.
  ASSERT_TRUE(m.is_object());
  // Reads the same output again as JSON Lines, which also checks the closing newline that a plain
  // parse would ignore.
  EXPECT_EQ(parsed(run).size(), 1u);
  EXPECT_EQ(m["path"], "song.mod");
  EXPECT_EQ(m["size"], module.size());
  // Each title byte is one code point, as in names.
  EXPECT_EQ(m["title"], "old \"hit\"\u007F");
  EXPECT_EQ(m["tag"], "M.K.");
  EXPECT_EQ(m["format"], "ProTracker 4-channel (M.K.)");
  EXPECT_EQ(m["channels"], 4);
  EXPECT_EQ(m["instruments"], 31);
  EXPECT_EQ(m["patterns"], 3);
  EXPECT_EQ(m["song_length"], 3);
  EXPECT_EQ(m["orders"], Json::parse("[0, 2, 0]"));
  EXPECT_EQ(m["unplayed_patterns"], Json::parse("[1]"));
  // JSON lists all 31 records, empty ones included, where the text folds those into ranges.
  // Stopping here on another size keeps the fixed indexes below in bounds; index n holds sample n
  // + 1.
  ASSERT_EQ(m["samples"].size(), 31u);
  EXPECT_EQ(m["samples"][0], Json::parse(R"({"number": 1, "name": "lead", "length": 64,
      "finetune": -1, "volume": 40, "loop_start": 8, "loop_length": 16, "loops": true,
      "notes": 2, "notes_played": 3, "off_table_notes": 0, "lowest_period": 214,
      "highest_period": 428, "channels": [1]})"));
  // Each name byte is one code point: 0xE9 is U+00E9.
  EXPECT_EQ(m["samples"][1]["name"], "b\u00E9\"s\\");
  EXPECT_EQ(m["samples"][1]["finetune"], 7);
  // Channels are counted from 1 in the output and from 0 in the builder: the cells of sample 2
  // were placed in channel 1.
  EXPECT_EQ(m["samples"][1]["channels"], Json::parse("[2]"));
  EXPECT_EQ(m["samples"][1]["lowest_period"], 100);
  EXPECT_EQ(m["samples"][1]["highest_period"], 900);
  EXPECT_EQ(m["samples"][1]["loops"], false);
  // The note at 900 is in the unplayed pattern.
  EXPECT_EQ(m["samples"][1]["notes_played"], 2);
  EXPECT_EQ(m["samples"][1]["off_table_notes"], 2);
  EXPECT_EQ(m["samples"][4]["finetune"], -3);
  EXPECT_EQ(m["samples"][5]["notes"], 1);
  // A sample without notes has null for both periods, so that no period of 0 is reported. The text
  // table prints "-" in that place.
  EXPECT_EQ(m["samples"][30], Json::parse(R"({"number": 31, "name": "", "length": 0,
      "finetune": 0, "volume": 0, "loop_start": 0, "loop_length": 2, "loops": false,
      "notes": 0, "notes_played": 0, "off_table_notes": 0, "lowest_period": null,
      "highest_period": null, "channels": []})"));
  // Sample 37 has no record to describe, so its entry carries note counts, periods and channels
  // but no name, length or loop.
  EXPECT_EQ(m["unknown_samples"], Json::parse(R"([{"number": 37, "notes": 1,
      "notes_played": 1, "off_table_notes": 1, "lowest_period": 300, "highest_period": 300,
      "channels": [4]}])"));
  // This counts stored notes: the bare note at 500 lies in pattern 0, which is played twice, and
  // is still expected once.
  EXPECT_EQ(m["notes_without_sample"], 1);
  EXPECT_EQ(m["header_bytes"], 1084);
  // One pattern is 64 rows of 4 channels with 4 bytes a cell, so 1024 bytes. The sample bytes
  // below are the 64 of sample 1 and the 32 of sample 2.
  EXPECT_EQ(m["pattern_bytes"], 3 * 1024);
  EXPECT_EQ(m["sample_bytes"], 96);
  EXPECT_EQ(m["trailing_bytes"], 10);
  EXPECT_EQ(m["missing_bytes"], 0);
  EXPECT_EQ(m["warnings"].size(), 3u);
  // The same problems as the text's health lines, with their subjects.
  const auto problem = [](const char* kind, Json sample, Json pattern, const char* message) {
    // A list made up of pairs that start with a string becomes a JSON object. A null sample or
    // pattern means that the problem is not about one, as with trailing data.
    return Json{{"kind", kind}, {"sample", sample}, {"pattern", pattern}, {"message", message}};
  };
  // The list of objects becomes an array, and arrays compare in order, so the sequence of the
  // problems is checked too. Sample 37 has an off-table entry but none for the Amiga range: its
  // period 300 is off the note table yet within 113..856.
  EXPECT_EQ(m["health"],
            (Json{problem("notes_on_empty_sample", 6, nullptr,
                          "sample 6 has no sample data but plays 1 note (1 as the song plays)"),
                  problem("sample_number_above_instruments", 37, nullptr,
                          "1 cell names sample 37, but the module has only 31 instruments"),
                  problem("trailing_data", nullptr, nullptr, "10 bytes follow the sample data"),
                  problem("unplayed_patterns", nullptr, 1,
                          "pattern 1 is stored, but no played order names it"),
                  problem("off_table_notes", 2, nullptr,
                          "sample 2: 2 of its 2 notes off the note table (players round such "
                          "periods to its nearest entry)"),
                  problem("off_table_notes", 37, nullptr,
                          "sample 37: 1 of its 1 note off the note table (players round such "
                          "periods to its nearest entry)"),
                  problem("period_outside_amiga_range", 2, nullptr,
                          "sample 2: 2 of its 2 notes outside the periods 113..856 (lowest 100, "
                          "highest 900)")}));
  // The key "error" marks a file that could not be described. A module with warnings must not have
  // it.
  EXPECT_FALSE(m.contains("error"));
}

TEST(InfoJson, MissingSampleDataIsCountedAndWarnedAbout) {
  ScratchDir dir;
  // The trailing bytes have to go first, or the cut below would remove those 10 before it reached
  // any sample data and just 30 bytes would be missing.
  tools::Bytes module = described_module().trailing({}).build();
  // The cut works backwards through the samples: 40 bytes take all 32 of sample 2 and the last 8
  // of sample 1, which leaves 64 - 8 = 56 there.
  module.resize(module.size() - 40);
  dir.write("cut.mod", module);
  // The element is copied out, because the array it belongs to is a temporary that ends with this
  // statement.
  const Json m = parsed(run_info(dir, {"cut.mod"}, true))[0];
  EXPECT_EQ(m["trailing_bytes"], 0);
  EXPECT_EQ(m["missing_bytes"], 40);
  // The warnings about notes keep their places when data is missing; the one about the cut is
  // added after them.
  EXPECT_EQ(m["warnings"][2], "1 note of sample 37, but the module has only 31 instruments");
  EXPECT_EQ(m["warnings"].back(),
            "the sample data ends 40 bytes early: the header announces 96 bytes of it");
  // The health report says which samples lost how much.
  std::vector<std::pair<int, std::string>> truncated;
  // Picks the entries by kind, so the test does not depend on how many other problems the module
  // has or where they stand. The order among the picked ones still counts.
  for (const Json& problem : m["health"]) {
    if (problem["kind"] == "truncated_sample_data") {
      truncated.emplace_back(problem["sample"], problem["message"]);
    }
  }
  EXPECT_EQ(truncated, (std::vector<std::pair<int, std::string>>{
                           {1, "sample 1: 56 of its 64 bytes are in the file"},
                           {2, "sample 2: 0 of its 32 bytes are in the file"}}));
}

TEST(InfoText, TableStaysAlignedWithEscapedNames) {
  // Names that need escapes, one of them 22 bytes that all widen, beside
  // plain ones and an empty one.
  ScratchDir dir;
  ModuleBuilder module;
  module.sample(1, {"plain", tools::Bytes(8)});
  // The explicit length of 20 is needed because the name starts with a zero byte, at which a plain
  // C string would end. The literal is split after \x00 since the F that follows would otherwise
  // be read as another hex digit.
  module.sample(2, {std::string("\x00"
                                "F\xB7\xC8/@\x00\x04 m\xFF\xFC h\x00\" \x10/@",
                                20),
                    {}});
  module.sample(3, {std::string(22, '\xFF'), tools::Bytes(2), 64, 0, 0, 2});
  module.sample(4, {"", tools::Bytes(4), 10});
  module.sample(5, {std::string(22, 'w'), tools::Bytes(16), 64, 0, 4, 8});
  dir.write("names.mod", module.build());
  const ProcessResult run = run_info(dir, {"names.mod"}, false);
  ASSERT_EQ(run.exit_code, 0);
  std::vector<std::string> table;
  const std::size_t heading_at = run.out.find("   #  name");
  ASSERT_NE(heading_at, std::string::npos) << run.out;
  // Collects lines from the heading until one starts with " - ", the mark of the next section.
  // Table lines start with three spaces, so none of them ends the loop early.
  for (std::size_t at = heading_at; run.out.compare(at, 3, " - ") != 0;) {
    const std::size_t end = run.out.find('\n', at);
    table.push_back(run.out.substr(at, end - at));
    at = end + 1;
  }
  // The heading and one row for each of the five samples. A name whose control bytes reached the
  // output raw could break a row and change this count.
  ASSERT_EQ(table.size(), 6u) << run.out;
  // The widest name, 22 bytes of \xFF in quotes, sets the column.
  const std::size_t name_width = 2 + 22 * 4;
  // The right-aligned columns are located by the end of their heading and the left-aligned periods
  // by its start. The rows are then checked at these positions, so they must line up with the
  // heading and not just with each other.
  const std::size_t length_end = table[0].find("length") + 6;
  const std::size_t loops_end = table[0].find("loops") + 5;
  const std::size_t periods_at = table[0].find("periods");
  // Six characters come before the name, as in "   1  ", and the length column is 7 wide. With a
  // name column of 2 + 22 * 4 = 90 the heading word ends at 6 + 90 + 7 = 103.
  EXPECT_EQ(length_end, 6 + name_width + 7);
  for (std::size_t i = 1; i < table.size(); ++i) {
    SCOPED_TRACE(table[i]);
    const std::string& row = table[i];
    EXPECT_EQ(row[6], '"');
    EXPECT_EQ(row.substr(6 + name_width, 1), " ");
    // The last digit of a length sits right under the end of its heading, with a space after it.
    // The cast matters because isdigit is undefined for negative values, which a plain char may
    // hold.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(row[length_end - 1])));
    EXPECT_EQ(row[length_end], ' ');
    // The column is right-aligned, so the three characters that end under the heading are "yes" or
    // a padded " no".
    const std::string loops = row.substr(loops_end - 3, 3);
    EXPECT_TRUE(loops == "yes" || loops == " no") << loops;
    EXPECT_EQ(row[periods_at - 1], ' ');
    EXPECT_EQ(row[periods_at], '-');  // none of these samples has notes
  }
}

TEST(InfoJson, FifteenInstrumentModuleHasNoTag) {
  ScratchDir dir;
  ModuleBuilder module;
  module.tag("").song({1, 0}).sample(15, {"last one", tools::Bytes(8), 64, 0, 0, 0});
  // Sample 15 is the last one with a record here and 16 the first without, so the two notes test
  // both sides of the limit.
  module.cell(0, 0, 1, {15, 428}).cell(1, 3, 1, {16, 428});
  dir.write("old.mod", module.build());
  const ProcessResult text = run_info(dir, {"old.mod"}, false);
  EXPECT_NE(text.out.find(summary(4, "", 2)), std::string::npos) << text.out;
  const Json m = parsed(run_info(dir, {"old.mod"}, true))[0];
  // A module without a tag gets null and not an empty string.
  EXPECT_TRUE(m["tag"].is_null());
  EXPECT_EQ(m["format"], "Soundtracker 4-channel (no tag, 15 instruments)");
  EXPECT_EQ(m["instruments"], 15);
  // 20 bytes of title, 15 records of 30 bytes, 2 bytes of song length and restart, and 128 orders
  // make 600. The 1084 of the larger header come from 16 more records (480 bytes) and the
  // four-byte tag.
  EXPECT_EQ(m["header_bytes"], 600);
  EXPECT_EQ(m["samples"].size(), 15u);
  EXPECT_EQ(m["samples"][14]["name"], "last one");
  EXPECT_EQ(m["samples"][14]["notes"], 1);
  // Sample 16 has a record in 31-instrument modules only.
  EXPECT_EQ(m["unknown_samples"][0]["number"], 16);
  EXPECT_EQ(m["warnings"][0], "1 note of sample 16, but the module has only 15 instruments");
}

TEST(InfoText, NamesTheFormatAndWhatIsParticularAboutItsLayout) {
  struct Case {
    ModuleBuilder module;
    std::string format;
    std::string orders;  // the patterns the song plays
  };
  const tools::Bytes sample(64, 0x10);
  // With patterns stored as pairs, the order numbers given to the builder count halves, so 0 4 2
  // is expected as patterns 0 2 1. The M.K. case shares its tag with the ordinary 4-channel
  // module; there the file's size has to tell that it has 8 channels.
  Case cases[] = {
      {ModuleBuilder().tag("FLT8").channels(8).pattern_pairs().song({0, 4, 2}),
       "Startrekker 8-channel (FLT8, patterns stored as pairs)", "0 2 1"},
      {ModuleBuilder().tag("EXO8").channels(8).pattern_pairs().song({2}),
       "Startrekker 8-channel (EXO8, patterns stored as pairs)", "1"},
      {ModuleBuilder().tag("FA06").channels(6).after_tag({0, 0x40, 0, 0}).song({0}),
       "Digital Tracker 6-channel (FA06, 4 bytes after the tag)", "0"},
      {ModuleBuilder().tag("M.K.").channels(8).restart(0).song({1, 0}).sample(
           1, {"s", sample, 64, 0, 0, 0}),
       "Mod's Grave 8-channel (M.K., sized for 8 channels)", "1 0"},
      {ModuleBuilder().tag("2CHN").channels(2).song({0}), "Multichannel tracker 2-channel (2CHN)",
       "0"},
      {ModuleBuilder().tag("TDZ3").channels(3).song({0}), "TakeTracker 3-channel (TDZ3)", "0"},
      {ModuleBuilder().tag("OCTA").channels(8).song({0}), "Oktalyzer 8-channel (OCTA)", "0"},
      {ModuleBuilder().tag("CD61").channels(6).song({0}), "Octalyser 6-channel (CD61)", "0"},
      {ModuleBuilder().tag("FEST").song({0}), "NoiseTracker 4-channel (FEST)", "0"},
      {ModuleBuilder().tag("").song({0}).sample(1, {"s", sample}),
       "Soundtracker 4-channel (no tag, 15 instruments)", "0"},
  };
  for (Case& c : cases) {
    ScratchDir dir;
    dir.write("song.mod", c.module.build());
    const ProcessResult run = run_info(dir, {"song.mod"}, false);
    EXPECT_EQ(run.exit_code, 0) << c.format << run.err;
    // Both searches run from the line's start to its newline. Without the newline, the expected
    // orders "0" would also match a line that reads "0 2 1".
    EXPECT_NE(run.out.find(" - format: " + c.format + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" - orders: " + c.orders + "\n"), std::string::npos) << run.out;
  }
}

TEST(InfoJson, ExampleModule) {
  ScratchDir dir;
  const tools::Bytes demo = read_file(VANDREL_EXAMPLES_DIR "/demo.mod");
  dir.write("demo.mod", demo);
  const Json m = parsed(run_info(dir, {"demo.mod"}, true))[0];
  EXPECT_EQ(m["orders"], Json::parse("[0, 1, 0, 1]"));
  EXPECT_EQ(m["unplayed_patterns"], Json::array());
  // Channel 2 names sample 1 on every fourth note and plays it on all.
  EXPECT_EQ(m["samples"][0]["name"], "square lead");
  // Notes are counted as stored. The orders run through both patterns twice, so the song plays
  // twice as many.
  EXPECT_EQ(m["samples"][0]["notes"], 16);
  EXPECT_EQ(m["samples"][0]["channels"], Json::parse("[2]"));
  EXPECT_EQ(m["samples"][3]["length"], 2000);
  EXPECT_EQ(m["trailing_bytes"], 0);
  EXPECT_EQ(m["missing_bytes"], 0);
  EXPECT_EQ(m["warnings"], Json::array());
}

TEST(InfoRun, BrokenFilesGetTheirReasonAndTheOthersAreDescribed) {
  ScratchDir dir;
  const tools::Bytes good = described_module().build();
  dir.write("good.mod", good);
  dir.write("short.mod", tools::Bytes(500, 0));
  const tools::Bytes foreign = ModuleBuilder().tag("FLT3").channels(3).build();
  dir.write("flt3.mod", foreign);
  // The same file is named first and last: this shows that a repeated path is described again, and
  // that failures in between do not change the description of a later file.
  const std::vector<std::string> paths = {"good.mod", "short.mod", "none.mod", "flt3.mod",
                                          "good.mod"};

  const ProcessResult text = run_info(dir, paths, false);
  // The first failure's status, although later files fail otherwise.
  EXPECT_EQ(text.exit_code, 7);
  // The description of the good module is cut from the output itself, as its content is checked in
  // InfoText. What counts here is that it comes back unchanged at the end, with the refused files
  // between in the order given.
  const std::string good_part = text.out.substr(0, text.out.find("short.mod\n"));
  // A refused file gets no layout: the 15-instrument reading that was
  // refused is not shown as if it were the file's.
  EXPECT_EQ(text.out, good_part + "short.mod\n - size: 500 bytes\n" + kSourceInvalid +
                          "none.mod\nCan't open ProTracker source file!\n\n" +
                          "flt3.mod\n - size: " + std::to_string(foreign.size()) + " bytes\n" +
                          kSourceInvalid + good_part);
  // Reasons go to standard error in the order of the paths, while standard output carries the
  // general message of each status.
  EXPECT_EQ(text.err,
            "vandrel: short.mod: shorter than a module header: 500 bytes of 1084\n"
            "vandrel: cannot open 'none.mod': No such file or directory\n"
            "vandrel: flt3.mod: unknown format tag \"FLT3\" at byte 1080\n");

  const ProcessResult json = run_info(dir, paths, true);
  EXPECT_EQ(json.exit_code, 7);
  const Json all = parsed(json);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], all[4]);
  EXPECT_EQ(all[0]["size"], good.size());
  // Comparing the whole object shows that a refused file has its path, size and error and nothing
  // else. The status in it is the one the run exits with.
  EXPECT_EQ(all[1], Json::parse(R"({"path": "short.mod", "size": 500, "error": {"status": 7,
      "message": "Invalid ProTracker source file!",
      "reason": "short.mod: shorter than a module header: 500 bytes of 1084"}})"));
  // The size is null for a file that could not be opened, unlike the 500 of the short one, which
  // was read and then refused.
  EXPECT_EQ(all[2]["size"], nullptr);
  EXPECT_EQ(all[2]["error"]["status"], 2);
  EXPECT_EQ(all[2]["error"]["message"], "Can't open ProTracker source file!");
  EXPECT_EQ(all[3]["error"]["status"], 7);
  EXPECT_FALSE(all[3].contains("samples"));
}

TEST(InfoRun, HealthOnlyLeavesOutTheModulesWithoutProblems) {
  ScratchDir dir;
  dir.write("damaged.mod", described_module().build());
  dir.write("clean.mod", read_file(VANDREL_EXAMPLES_DIR "/demo.mod"));
  dir.write("short.mod", tools::Bytes(500, 0));
  const std::vector<std::string> paths = {"clean.mod", "damaged.mod", "short.mod", "clean.mod"};
  // This run without --health-only is the reference: the expected text below is put together from
  // pieces of its output, so the wording of the problems is not repeated here.
  const ProcessResult all = run_info(dir, paths, false);
  const std::size_t damaged_at = all.out.find("damaged.mod\n");
  // clean.mod is named first and last. The search from the end finds the second description, which
  // marks where that of short.mod stops.
  const std::size_t clean_again_at = all.out.rfind("clean.mod\n");
  ASSERT_NE(damaged_at, std::string::npos);

  std::vector<std::string> args = {"--info", "--health-only"};
  args.insert(args.end(), paths.begin(), paths.end());
  const ProcessResult text = run_vandrel(dir, args);
  // The status comes from short.mod. Leaving modules out of the output does not hide that a file
  // failed.
  EXPECT_EQ(text.exit_code, 7);
  // A module by its path and health lines alone; a file that cannot be
  // described as it always is.
  const std::size_t short_at = all.out.find("short.mod\n");
  const std::size_t health_at = all.out.find(" - health:\n", damaged_at);
  // Also catches a missing health section, since npos is larger than any position, and keeps the
  // length subtracted below from wrapping around.
  ASSERT_LT(health_at, short_at);
  EXPECT_EQ(text.out, "damaged.mod\n" + all.out.substr(health_at, short_at - health_at) +
                          all.out.substr(short_at, clean_again_at - short_at));
  EXPECT_EQ(text.err, all.err);

  // Puts --json between the two options already there, so the paths stay at the end.
  args.insert(args.begin() + 1, "--json");
  const ProcessResult json = run_vandrel(dir, args);
  EXPECT_EQ(json.exit_code, 7);
  const Json described = parsed(json);
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[0]["path"], "damaged.mod");
  EXPECT_FALSE(described[0]["health"].empty());
  // Two keys, the path and the health list: the JSON form drops the rest of the description just
  // as the text does.
  EXPECT_EQ(described[0].size(), 2u) << described[0].dump();
  EXPECT_EQ(described[1]["path"], "short.mod");
  EXPECT_TRUE(described[1].contains("error"));
}

// --jobs describes several files at once and prints the same, in the same
// order, whatever their number; --all-files takes every regular file of a
// folder, as a batch does.
TEST(InfoRun, JobsAndAllFilesAsInABatch) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  // Spreads 24 files over three folders. Those with i = 0, 5, 10, 15 and 20 are no modules and
  // make the run exit with 7, so the order of error messages is tested along with that of
  // descriptions. Each good module has its own path as title, so a mix-up between files would
  // show.
  for (int i = 0; i < 24; ++i) {
    const std::string name = "col/" + std::to_string(i % 3) + "/" + std::to_string(i) + ".mod";
    fs::create_directories((dir / name).parent_path());
    dir.write(name, i % 5 == 0 ? tools::Bytes(700, 1) : described_module().title(name).build());
  }
  dir.write("col/notes.txt", std::string("notes\n"));
  std::map<std::string, std::string> first;
  // The run with one job comes first and is stored as the reference; those with 3 and 16 must
  // equal it byte for byte. Text and JSON have a reference each.
  for (const char* jobs : {"1", "3", "16"}) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string("jobs ") + jobs + (json ? ", JSON" : ""));
      std::vector<std::string> args = {"--info", "col", "--jobs", jobs};
      if (json) args.push_back("--json");
      const ProcessResult run = run_vandrel(dir, args);
      EXPECT_EQ(run.exit_code, 7);
      const std::string key = json ? "json" : "text";
      if (first.contains(key)) {
        // The two streams are joined after the run, so this checks the order within each of them
        // and not how they interleave in time.
        EXPECT_EQ(run.out + run.err, first[key]);
      } else {
        first[key] = run.out + run.err;
      }
    }
  }
  EXPECT_EQ(first["text"].find("notes.txt"), std::string::npos);
  // The six bytes of notes.txt are no module, so its error message proves that --all-files took it
  // up. Without the option, the name appears in neither stream.
  const ProcessResult every = run_vandrel(dir, {"--info", "--all-files", "--health-only", "col"});
  EXPECT_EQ(every.exit_code, 7);
  EXPECT_NE(every.err.find("notes.txt: shorter than a module header: 6 bytes of 1084\n"),
            std::string::npos)
      << every.err;
  // 0 lies just below the allowed range. It is refused with status 1, apart from the 7 of an
  // invalid module, and more text may follow the message.
  const ProcessResult refused = run_vandrel(dir, {"--info", "--jobs", "0", "col"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(refused.err.starts_with("vandrel: --jobs takes a number from 1 to 1024\n"))
      << refused.err;
}

// A folder stands for the files below it that have module names, in
// sorted order, links not followed; named files keep their place. Paths in
// JSON are text: UTF-8 as it is, other bytes as surrogate escapes.
TEST(InfoRun, FoldersStandForTheirModulesInSortedOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16: a name holding the byte 0xFF cannot be made";
#endif
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  // Covers both ways a name can mark a module, the ending in any case and the prefix "mod.",
  // beside one that does neither. The last two paths hold bytes outside ASCII, of which \xFF is
  // not valid UTF-8.
  for (const char* name : {"top.mod", "col/b/x.mod", "col/a/Y.MOD", "col/a/mod.intro",
                           "col/a/notes.txt", "col/\xC3\xBC/z.mod", "col/\xFF.mod"}) {
    std::filesystem::create_directories((dir / name).parent_path());
    dir.write(name, module);
  }
  // The target is relative to the link's own folder, so it leads to col/a/Y.MOD. If links were
  // followed, that module would be listed twice.
  std::filesystem::create_symlink("a/Y.MOD", dir / "col/link.mod");
  // top.mod stays first because it was named first, although it would sort after "col". Within the
  // folder the order goes by unsigned bytes: "Y" (0x59) before "m" (0x6D), and 0xC3 and 0xFF after
  // the letters.
  const std::vector<std::string> in_order = {"top.mod",     "col/a/Y.MOD",        "col/a/mod.intro",
                                             "col/b/x.mod", "col/\xC3\xBC/z.mod", "col/\xFF.mod"};

  const ProcessResult text = run_info(dir, {"top.mod", "col"}, false);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  // In text, bytes outside printable ASCII are escaped.
  const std::vector<std::string> as_printed = {
      "top.mod",     "col/a/Y.MOD",          "col/a/mod.intro",
      "col/b/x.mod", "col/\\xC3\\xBC/z.mod", "col/\\xFF.mod"};
  std::size_t at = 0;
  for (const std::string& path : as_printed) {
    // Each search starts at the previous hit, so the paths must appear in this order. The title
    // line in the pattern makes sure that the hit is the head of a description.
    at = text.out.find(path + "\n - title: ", at);
    EXPECT_NE(at, std::string::npos) << path;
  }
  EXPECT_EQ(text.out.find("notes.txt"), std::string::npos);
  EXPECT_EQ(text.out.find("link.mod"), std::string::npos);

  const ProcessResult json = run_info(dir, {"top.mod", "col"}, true);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  std::vector<std::string> lines;
  // Splits the lines as parsed() does but keeps them as raw text, because the last one cannot go
  // through this parser.
  for (std::size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(json.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), in_order.size());
  // A parser that takes lone surrogates is what the last one needs.
  EXPECT_TRUE(lines.back().starts_with(R"({"path":"col/\udcff.mod",)")) << lines.back();
  // The byte 0xFF was written as the lone surrogate 0xDC00 + 0xFF = 0xDCFF, which has no UTF-8
  // form. With that line checked as text and removed, the others can be parsed.
  lines.pop_back();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Json::parse(lines[i])["path"], in_order[i]);
  }
}

TEST(InfoJson, InMemoryObjectIsTheCommandLinesElement) {
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  dir.write("song.mod", module);
  // The second path does not exist, which shows that a module's element is the same when another
  // file of the run fails.
  const Json all = parsed(run_info(dir, {"song.mod", "none.mod"}, true));
  // The name passed here must equal the path given to the command, since it becomes the "path" of
  // the JSON.
  const Inspection song = inspect(module, "song.mod");
  EXPECT_EQ(song.status, Status::kOk);
  EXPECT_EQ(Json::parse(song.json), all[0]);
  const Inspection tiny = inspect(tools::Bytes(20), "tiny.mod");
  EXPECT_EQ(tiny.status, Status::kModuleInvalid);
  // The reason comes without the file's name, which the command line puts in front of it. The
  // status in the JSON is 7, the code the command exits with for an invalid module.
  EXPECT_EQ(tiny.reason, "shorter than a module header: 20 bytes of 1084");
  EXPECT_EQ(Json::parse(tiny.json)["error"]["status"], 7);
}

}  // namespace
}  // namespace vandrel::testing

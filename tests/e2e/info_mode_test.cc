// vandrel --info: the text and the JSON description of generated modules
// and of the example, several files with broken ones among them, and a
// 15-instrument module. The JSON is read with a real parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "module/module_header.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using Json = nlohmann::json;
using tools::ModuleBuilder;

// A module with something for every field: an unplayed pattern, a name
// with bytes that need escaping, a note that plays the sample its channel
// named in the previous pattern, periods outside 113..856, a note before
// its channel named a sample, a sample number above 31, trailing bytes.
ModuleBuilder described_module() {
  ModuleBuilder module;
  module.tag("M.K.").song({0, 2, 0}).patterns(3);
  module.sample(1, {"lead", tools::Bytes(64), 40, 0x0F, 8, 16});
  module.sample(2, {"b\xE9\"s\\", tools::Bytes(32), 64, 0x07, 0, 0});
  module.cell(0, 0, 0, {1, 428});
  module.cell(0, 1, 2, {0, 500});   // channel 3 has named no sample yet
  module.cell(0, 63, 1, {2, 100});
  module.cell(1, 0, 1, {0, 900});   // plays sample 2, named in pattern 0
  module.cell(2, 5, 0, {1, 214});
  module.cell(2, 6, 3, {37, 300});  // no module has a sample 37
  module.trailing(tools::Bytes(10, 0xAA));
  return module;
}

ProcessResult run_info(const ScratchDir& dir, const std::vector<std::string>& paths, bool json) {
  std::vector<std::string> args = {"--info"};
  if (json) args.push_back("--json");
  args.insert(args.end(), paths.begin(), paths.end());
  return run_vandrel(dir, args);
}

// JSON Lines: one object per line, gathered into an array.
Json parsed(const ProcessResult& run) {
  EXPECT_EQ(run.out.back(), '\n');
  Json all = Json::array();
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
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
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "song.mod\n"
            " - size: " + std::to_string(module.size()) + " bytes\n" +
            summary(4, "M.K.", 3) +
            " - song length: 3\n"
            " - orders: 0 2 0\n"
            " - unplayed patterns: 1\n"
            " - announced: 1084 header + 3072 patterns + 96 sample data bytes\n"
            " - trailing bytes: 10\n"
            " - missing bytes: 0\n"
            " - samples:\n"
            "   #  name                       length fine  vol     loop loop len  notes  periods    channels\n"
            "   1  \"lead\"                         64   -1   40        8       16      2  214..428   1\n"
            "   2  \"b\\xE9\\\"s\\\\\"                   32    7   64        0        2      2  100..900   2\n"
            " - empty records: 3..31\n"
            " - notes of samples without an instrument:\n"
            "   sample 37: 1 note, periods 300..300, channels 4\n"
            " - notes before their channel names a sample: 1\n"
            " - warnings:\n"
            "   sample 2: 2 of its 2 notes outside the periods 113..856 (lowest 100, highest 900)\n"
            "   1 note of sample 37, but the module has only 31 instruments\n"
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
  ASSERT_TRUE(m.is_object());
  EXPECT_EQ(parsed(run).size(), 1u);
  EXPECT_EQ(m["path"], "song.mod");
  EXPECT_EQ(m["size"], module.size());
  EXPECT_EQ(m["tag"], "M.K.");
  EXPECT_EQ(m["channels"], 4);
  EXPECT_EQ(m["instruments"], 31);
  EXPECT_EQ(m["patterns"], 3);
  EXPECT_EQ(m["song_length"], 3);
  EXPECT_EQ(m["orders"], Json::parse("[0, 2, 0]"));
  EXPECT_EQ(m["unplayed_patterns"], Json::parse("[1]"));
  ASSERT_EQ(m["samples"].size(), 31u);
  EXPECT_EQ(m["samples"][0], Json::parse(R"({"number": 1, "name": "lead", "length": 64,
      "finetune": -1, "volume": 40, "loop_start": 8, "loop_length": 16, "notes": 2,
      "lowest_period": 214, "highest_period": 428, "channels": [1]})"));
  // Each name byte is one code point: 0xE9 is U+00E9.
  EXPECT_EQ(m["samples"][1]["name"], "b\u00E9\"s\\");
  EXPECT_EQ(m["samples"][1]["finetune"], 7);
  EXPECT_EQ(m["samples"][1]["channels"], Json::parse("[2]"));
  EXPECT_EQ(m["samples"][1]["lowest_period"], 100);
  EXPECT_EQ(m["samples"][1]["highest_period"], 900);
  EXPECT_EQ(m["samples"][30], Json::parse(R"({"number": 31, "name": "", "length": 0,
      "finetune": 0, "volume": 0, "loop_start": 0, "loop_length": 2, "notes": 0,
      "lowest_period": null, "highest_period": null, "channels": []})"));
  EXPECT_EQ(m["unknown_samples"], Json::parse(R"([{"number": 37, "notes": 1,
      "lowest_period": 300, "highest_period": 300, "channels": [4]}])"));
  EXPECT_EQ(m["notes_without_sample"], 1);
  EXPECT_EQ(m["header_bytes"], 1084);
  EXPECT_EQ(m["pattern_bytes"], 3 * 1024);
  EXPECT_EQ(m["sample_bytes"], 96);
  EXPECT_EQ(m["trailing_bytes"], 10);
  EXPECT_EQ(m["missing_bytes"], 0);
  EXPECT_EQ(m["warnings"].size(), 2u);
  EXPECT_FALSE(m.contains("error"));
}

TEST(InfoJson, MissingSampleDataIsCountedAndWarnedAbout) {
  ScratchDir dir;
  tools::Bytes module = described_module().trailing({}).build();
  module.resize(module.size() - 40);
  dir.write("cut.mod", module);
  const Json m = parsed(run_info(dir, {"cut.mod"}, true))[0];
  EXPECT_EQ(m["trailing_bytes"], 0);
  EXPECT_EQ(m["missing_bytes"], 40);
  EXPECT_EQ(m["warnings"][1], "1 note of sample 37, but the module has only 31 instruments");
  EXPECT_EQ(m["warnings"].back(),
            "the sample data ends 40 bytes early: the header announces 96 bytes of it");
}

TEST(InfoJson, FifteenInstrumentModuleHasNoTag) {
  ScratchDir dir;
  ModuleBuilder module;
  module.tag("").song({1, 0}).sample(15, {"last one", tools::Bytes(8), 64, 0, 0, 0});
  module.cell(0, 0, 1, {15, 428}).cell(1, 3, 1, {16, 428});
  dir.write("old.mod", module.build());
  const ProcessResult text = run_info(dir, {"old.mod"}, false);
  EXPECT_NE(text.out.find(summary(4, "", 2)), std::string::npos) << text.out;
  const Json m = parsed(run_info(dir, {"old.mod"}, true))[0];
  EXPECT_TRUE(m["tag"].is_null());
  EXPECT_EQ(m["instruments"], 15);
  EXPECT_EQ(m["header_bytes"], 600);
  EXPECT_EQ(m["samples"].size(), 15u);
  EXPECT_EQ(m["samples"][14]["name"], "last one");
  EXPECT_EQ(m["samples"][14]["notes"], 1);
  // Sample 16 has a record in 31-instrument modules only.
  EXPECT_EQ(m["unknown_samples"][0]["number"], 16);
  EXPECT_EQ(m["warnings"][0], "1 note of sample 16, but the module has only 15 instruments");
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
  const tools::Bytes foreign = ModuleBuilder().tag("OCTA").channels(8).build();
  dir.write("octa.mod", foreign);
  // Taken as a 15-instrument module, its patterns are counted from bytes
  // that are instrument records here.
  const auto orders = foreign.begin() + order_table_at(kUntaggedInstruments);
  const int octa_patterns = 1 + *std::max_element(orders, orders + kOrderTableLength);
  const std::vector<std::string> paths = {"good.mod", "short.mod", "none.mod", "octa.mod",
                                          "good.mod"};

  const ProcessResult text = run_info(dir, paths, false);
  // The first failure's status, although later files fail otherwise.
  EXPECT_EQ(text.exit_code, 7);
  const std::string good_part = text.out.substr(0, text.out.find("short.mod\n"));
  EXPECT_EQ(text.out,
            good_part + "short.mod\n - size: 500 bytes\n" + kSourceInvalid +
                "none.mod\nCan't open ProTracker source file!\n\n" + "octa.mod\n - size: " +
                std::to_string(foreign.size()) + " bytes\n" + summary(4, "", octa_patterns) + kSourceInvalid +
                good_part);
  EXPECT_EQ(text.err,
            "vandrel: short.mod: shorter than a module header: 500 bytes of 1084\n"
            "vandrel: cannot open 'none.mod': No such file or directory\n"
            "vandrel: octa.mod: no format tag and the header is not that of a 15-instrument "
            "module: byte 1080 is 0x4F, so the cell of pattern 0, row 30, channel 1 would name a "
            "sample above 15\n");

  const ProcessResult json = run_info(dir, paths, true);
  EXPECT_EQ(json.exit_code, 7);
  const Json all = parsed(json);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], all[4]);
  EXPECT_EQ(all[0]["size"], good.size());
  EXPECT_EQ(all[1], Json::parse(R"({"path": "short.mod", "size": 500, "error": {"status": 7,
      "message": "Invalid ProTracker source file!",
      "reason": "short.mod: shorter than a module header: 500 bytes of 1084"}})"));
  EXPECT_EQ(all[2]["size"], nullptr);
  EXPECT_EQ(all[2]["error"]["status"], 2);
  EXPECT_EQ(all[2]["error"]["message"], "Can't open ProTracker source file!");
  EXPECT_EQ(all[3]["error"]["status"], 7);
  EXPECT_FALSE(all[3].contains("samples"));
}

// A folder stands for the files below it that have module names, in
// sorted order, links not followed; named files keep their place. Paths in
// JSON are text: UTF-8 as it is, other bytes as surrogate escapes.
TEST(InfoRun, FoldersStandForTheirModulesInSortedOrder) {
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  for (const char* name : {"top.mod", "col/b/x.mod", "col/a/Y.MOD", "col/a/mod.intro",
                           "col/a/notes.txt", "col/\xC3\xBC/z.mod", "col/\xFF.mod"}) {
    std::filesystem::create_directories((dir / name).parent_path());
    dir.write(name, module);
  }
  std::filesystem::create_symlink("a/Y.MOD", dir / "col/link.mod");
  const std::vector<std::string> in_order = {"top.mod", "col/a/Y.MOD", "col/a/mod.intro",
                                             "col/b/x.mod", "col/\xC3\xBC/z.mod", "col/\xFF.mod"};

  const ProcessResult text = run_info(dir, {"top.mod", "col"}, false);
  EXPECT_EQ(text.exit_code, 0) << text.err;
  std::size_t at = 0;
  for (const std::string& path : in_order) {
    at = text.out.find(path + "\n - size: ", at);
    EXPECT_NE(at, std::string::npos) << path;
  }
  EXPECT_EQ(text.out.find("notes.txt"), std::string::npos);
  EXPECT_EQ(text.out.find("link.mod"), std::string::npos);

  const ProcessResult json = run_info(dir, {"top.mod", "col"}, true);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(json.out.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), in_order.size());
  // A parser that takes lone surrogates is what the last one needs.
  EXPECT_TRUE(lines.back().starts_with(R"({"path":"col/\udcff.mod",)")) << lines.back();
  lines.pop_back();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Json::parse(lines[i])["path"], in_order[i]);
  }
}

TEST(InfoJson, InMemoryObjectIsTheCommandLinesElement) {
  ScratchDir dir;
  const tools::Bytes module = described_module().build();
  dir.write("song.mod", module);
  const Json all = parsed(run_info(dir, {"song.mod", "none.mod"}, true));
  const Inspection song = inspect(module, "song.mod");
  EXPECT_EQ(song.status, Status::kOk);
  EXPECT_EQ(Json::parse(song.json), all[0]);
  const Inspection tiny = inspect(tools::Bytes(20), "tiny.mod");
  EXPECT_EQ(tiny.status, Status::kModuleInvalid);
  EXPECT_EQ(tiny.reason, "shorter than a module header: 20 bytes of 1084");
  EXPECT_EQ(Json::parse(tiny.json)["error"]["status"], 7);
}

}  // namespace
}  // namespace vandrel::testing

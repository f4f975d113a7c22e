// Files of the formats around the family: each neighbour's generated file
// is refused, before any rule of the family is tried, with a reason that
// names its format, and so is each file of the formats farther away; the
// same signature anywhere else names nothing; and modules whose bytes
// happen to spell a neighbour's signature in a name are still converted.
#include <gtest/gtest.h>

#include "neighbour_files.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

ProcessResult copy_run(const Bytes& file) {
  ScratchDir dir;
  dir.write("in.mod", file);
  dir.write("orders.ini", kNoConversionList);
  ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  if (run.exit_code != 0) {
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
  }
  return run;
}

// The neighbours' files and those of the formats farther away.
std::vector<tools::NeighbourFile> every_foreign_file() {
  std::vector<tools::NeighbourFile> files = tools::neighbour_files();
  const std::vector<tools::NeighbourFile> others = tools::other_format_files();
  files.insert(files.end(), others.begin(), others.end());
  return files;
}

TEST(NeighbourRun, EachNeighbourIsRefusedByName) {
  for (const tools::NeighbourFile& file : every_foreign_file()) {
    SCOPED_TRACE(file.what);
    const ProcessResult run = copy_run(file.bytes);
    EXPECT_EQ(run.exit_code, 7);
    EXPECT_EQ(run.err, "vandrel: in.mod: " + file.what +
                           ", not a module of the four-byte-cell family" +
                           (file.hint.empty() ? "" : ": " + file.hint) + "\n");
    EXPECT_TRUE(run.out.ends_with(kSourceInvalid)) << run.out;
  }
}

TEST(NeighbourRun, UnicTrackerFilesWithTheTagAreThoseTooShortForFourByteCells) {
  // The generated file: one pattern of three-byte cells and 200 sample
  // bytes. Bytes after it, as long as they leave it too short for the same
  // header's four-byte cells, leave it a Unic Tracker file; with room for
  // those cells it is a module short of its samples.
  Bytes unic;
  for (const tools::NeighbourFile& file : tools::neighbour_files()) {
    if (file.what == "a module packed with Unic Tracker (M.K.)") unic = file.bytes;
  }
  ASSERT_EQ(unic.size(), 1084u + 768 + 200);
  for (const std::size_t more : {std::size_t{1}, std::size_t{10}, std::size_t{55}, std::size_t{56},
                                 std::size_t{255}, std::size_t{256}}) {
    SCOPED_TRACE(more);
    Bytes bytes = unic;
    bytes.resize(bytes.size() + more, 0);
    const ProcessResult run = copy_run(bytes);
    EXPECT_EQ(run.exit_code, unic.size() + more < 1084 + 1024 ? 7 : 0) << run.err;
  }
}

// A sparse module of four-byte cells whose sample data was cut short reads
// as three-byte cells too; its cells are all there, so it is a damaged
// module, not a packed one: it converts, and --info reports the samples it
// lacks.
TEST(NeighbourRun, AModuleCutShortInItsSamplesIsNoUnicTrackerFile) {
  const Bytes two_patterns = tools::ModuleBuilder()
                                 .tag("M.K.")
                                 .song({0, 1})
                                 .cell(0, 0, 0, tools::Note{1, 428, 0, 0})
                                 .sample(1, tools::Sample{"lead", Bytes(64, 0x10)})
                                 .sample(2, tools::Sample{"bass", Bytes(32, 0x20)})
                                 .build();
  const Bytes one_pattern = tools::ModuleBuilder()
                                .tag("M.K.")
                                .song({0})
                                .cell(0, 0, 0, tools::Note{1, 428, 0, 0})
                                .sample(1, tools::Sample{"lead", Bytes(400, 0x10)})
                                .sample(2, tools::Sample{"bass", Bytes(200, 0x20)})
                                .build();
  const std::pair<const Bytes*, std::size_t> cuts[] = {{&two_patterns, 2},  {&two_patterns, 20},
                                                       {&two_patterns, 95}, {&one_pattern, 100},
                                                       {&one_pattern, 256}, {&one_pattern, 600}};
  for (const auto& [song, cut] : cuts) {
    SCOPED_TRACE(std::to_string(song->size()) + " bytes cut by " + std::to_string(cut));
    const Bytes bytes(song->begin(), song->end() - static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(copy_run(bytes).exit_code, 0);
    ScratchDir dir;
    dir.write("cut.mod", bytes);
    const ProcessResult info = run_vandrel(dir, {"--info", "cut.mod"});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("   truncated_sample_data: sample 2: "), std::string::npos) << info.out;
  }
}

TEST(NeighbourRun, ASignatureOneByteAwayNamesNothing) {
  for (const tools::NeighbourFile& file : every_foreign_file()) {
    if (file.signature.empty()) continue;
    for (const std::size_t at : {file.signature_at + 1, file.signature_at - 1}) {
      if (at > file.signature_at + 1) continue;  // no byte before byte 0
      SCOPED_TRACE(file.what + " at " + std::to_string(at));
      Bytes bytes(file.bytes.size() + 1, 0);
      std::copy(file.signature.begin(), file.signature.end(),
                bytes.begin() + static_cast<std::ptrdiff_t>(at));
      const ProcessResult run = copy_run(bytes);
      EXPECT_EQ(run.exit_code, 7);
      EXPECT_EQ(run.err.find(file.what), std::string::npos) << run.err;
    }
  }
}

TEST(NeighbourRun, ModulesThatSpellASignatureInTheirNamesAreConverted) {
  // "SONG" at byte 60 lies in the second sample's name; a module's title
  // holds text where Sound FX holds its sample lengths.
  tools::ModuleBuilder untagged;
  untagged.tag("").title("song title").song({0}).sample(1, {"a", Bytes(64, 1)});
  untagged.sample(2, {"sample 2: SONG", Bytes(64, 1)});
  // "SNT!" and "MEXX" as a title, "M." and an 'a' where Kefrens Sound
  // Machine has them.
  tools::ModuleBuilder titled;
  titled.title("SNT!MEXX_TP3").song({0}).sample(1, {"a", Bytes(64, 1)});
  tools::ModuleBuilder kefrens;
  kefrens.title("M.  sound of a song").song({0}).sample(1, {"a", Bytes(64, 1)});
  for (const Bytes& module : {untagged.build(), titled.build(), kefrens.build()}) {
    const ProcessResult run = copy_run(module);
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
}

}  // namespace
}  // namespace vandrel::testing

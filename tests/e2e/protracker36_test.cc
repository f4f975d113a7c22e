// ProTracker 3.6 files, modules inside an IFF container: converted where
// they lie exactly as the same module saved bare, with every byte of the
// container kept; described as such by the run and by --info and --check;
// refused when their PTDT chunk holds no module.
#include <gtest/gtest.h>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;

// The tests wrap a module in an IFF container, run vandrel on it and on the bare module, and
// require the two runs to agree except where the container has to show. This list switches both
// conversions on, so that agreement covers real changes. Sample 1's rate is twice base_freq and
// sample 2's about half, which moves their notes in opposite directions; the channel lines swap 1
// with 4 and 2 with 3.
const std::string kBothList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4181\n"
    "[CHCONV]\nactive=1\n1=4\n2=3\n3=2\n4=1\n";

// Rows 0, 3, 6, 9 go to channels 0, 3, 2, 1 and so on, so all four channels hold notes and a swap
// shows. Even rows play sample 1, odd rows sample 2. Periods run from 214 to 285, which leaves
// room for an octave either way within the list's 54..1814.
Bytes song_module() {
  ModuleBuilder builder;
  builder.tag("M.K.").song({0, 1, 0, 2});
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < 64; row += 3) {
      builder.cell(p, row, row % 4, {1 + row % 2, 214 + 4 * p + row, 0xC, 0x20});
    }
  }
  builder.sample(1, {"one", Bytes(512, 0x31), 64, 0, 0, 0});
  builder.sample(2, {"two", Bytes(300, 0xC2), 40, 3, 0, 0});
  return builder.build();
}

// An empty output means that the run left no out.mod, or an empty one.
struct RunResult {
  ProcessResult process;
  Bytes output;
};

// Each call has its own directory, so no earlier output can be mistaken for this run's. The source
// is named in.mod in each, which lets the messages of two runs be compared as they are. The output
// is read here because the directory does not outlive the call.
RunResult convert(const Bytes& source, const std::string& list) {
  ScratchDir dir;
  dir.write("in.mod", source);
  dir.write("list.ini", list);
  RunResult run{run_vandrel(dir, {"in.mod", "out.mod", "list.ini"}), {}};
  if (std::filesystem::exists(dir / "out.mod")) run.output = read_file(dir / "out.mod");
  return run;
}

TEST(ProTracker36Run, ConvertsTheModuleInsideAsItConvertsTheModuleBare) {
  const Bytes module = song_module();
  for (const std::string comment : {"", "UNNAMED AUTHOR and some comment"}) {
    SCOPED_TRACE(comment);
    const Bytes file = tools::protracker36_file(module, comment);
    const std::size_t start = file.size() - module.size();
    const RunResult bare = convert(module, kBothList);
    const RunResult contained = convert(file, kBothList);
    ASSERT_EQ(bare.process.exit_code, 0) << bare.process.err;
    ASSERT_EQ(contained.process.exit_code, 0) << contained.process.err;
    ASSERT_NE(bare.output, module);
    // The same standard output, the same module, and the container's bytes
    // (chunk names and sizes, VERS, INFO, CMNT) as they were.
    EXPECT_EQ(contained.process.out, bare.process.out);
    ASSERT_EQ(contained.output.size(), file.size());
    EXPECT_EQ(Bytes(contained.output.begin() + static_cast<std::ptrdiff_t>(start),
                    contained.output.end()),
              bare.output);
    EXPECT_EQ(Bytes(contained.output.begin(),
                    contained.output.begin() + static_cast<std::ptrdiff_t>(start)),
              Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start)));
    // The error stream says what the file is, before the warnings the bare
    // run gives too; but for libxmp's reading of the tracker, which libxmp
    // does not test in a ProTracker 3.6 file.
    std::string bare_err = bare.process.err;
    const std::size_t xmp = bare_err.find("vandrel: warning: libxmp takes the output for");
    ASSERT_NE(xmp, std::string::npos) << bare_err;
    bare_err.erase(xmp, bare_err.find('\n', xmp) + 1 - xmp);
    EXPECT_EQ(
        contained.process.err,
        "vandrel: warning: in.mod: ProTracker 3.6 (IFF): the module in the PTDT chunk from byte " +
            std::to_string(start) +
            " is converted where it lies; the other chunks and every chunk size stay as they "
            "are\n" +
            bare_err);
  }
}

TEST(ProTracker36Run, InfoAndCheckDescribeTheModuleInsideTheContainer) {
  const Bytes module = song_module();
  const Bytes file = tools::protracker36_file(module);
  ScratchDir dir;
  dir.write("bare.mod", module);
  dir.write("song.pt36", file);
  dir.write("list.ini", kBothList);
  const ProcessResult bare = run_vandrel(dir, {"--info", "bare.mod"});
  const ProcessResult info = run_vandrel(dir, {"--info", "song.pt36"});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  const std::string format =
      " - format: ProTracker 3.6 (IFF) 4-channel (M.K., in the PTDT chunk from byte 110)\n";
  EXPECT_NE(info.out.find(summary(4, "M.K.", 3) + format), std::string::npos) << info.out;
  // Everything else is the bare module's description, the file's size aside.
  std::string expected = bare.out;
  // The expected text is the bare run's with three spots replaced: the name, the size and the
  // format line.
  expected.replace(expected.find("bare.mod"), 8, "song.pt36");
  expected.replace(expected.find(" - size: "),
                   std::string(" - size: ").size() + std::to_string(module.size()).size(),
                   " - size: " + std::to_string(file.size()));
  // The + 1 takes the line's newline along, since the replacement brings its own.
  expected.replace(
      expected.find(" - format: "),
      expected.find('\n', expected.find(" - format: ")) - expected.find(" - format: ") + 1, format);
  EXPECT_EQ(info.out, expected);

  const ProcessResult bare_check = run_vandrel(dir, {"--check", "bare.mod", "list.ini"});
  const ProcessResult check = run_vandrel(dir, {"--check", "song.pt36", "list.ini"});
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(check.out, bare_check.out);
}

// In a collection the summary names each module once, before what is said
// of where it lies.
TEST(ProTracker36Run, ABatchNamesTheModuleOnceBeforeWhereItLies) {
  const Bytes file = tools::protracker36_file(song_module());
  ScratchDir dir;
  std::filesystem::create_directory(dir / "songs");
  dir.write("songs/song.mod", file);
  dir.write("list.ini", kBothList);
  const ProcessResult batch =
      run_vandrel(dir, {"--batch", "list.ini", "--output-dir", "out", "songs"});
  EXPECT_EQ(batch.exit_code, 0) << batch.err;
  EXPECT_NE(batch.err.find("vandrel: warning: songs/song.mod: ProTracker 3.6 (IFF): the module in "
                           "the PTDT chunk from byte 110 is converted where it lies"),
            std::string::npos)
      << batch.err;
}

TEST(ProTracker36Run, FilesWhosePtdtChunkHoldsNoModuleAreRefused) {
  const Bytes file = tools::protracker36_file(song_module());
  Bytes renamed = file;
  // A chunk's data follows a 4-byte name and a 4-byte size, so with data from byte 110 the name
  // starts at 102. A small first letter makes it a different chunk.
  renamed[110 - 8] = 'p';
  ModuleBuilder untagged;
  untagged.tag("").song({0}).sample(1, {"s", Bytes(2000), 64, 0, 0, 0});
  struct Case {
    Bytes file;
    std::string reason;
    bool summary;
  };
  // The numbers in the reasons follow from the start at byte 110: a file cut to 1000 bytes leaves
  // 1000 - 110 = 890 for the module, and a tag at byte 1080 of the module lies at 110 + 1080 =
  // 1190 of the file.
  const Case cases[] = {
      {renamed, "a ProTracker 3.6 file without a PTDT chunk, which would hold the module", false},
      {Bytes(file.begin(), file.begin() + 1000),
       "a ProTracker 3.6 file whose PTDT chunk, from byte 110, is shorter than a module header: "
       "890 bytes of 1084",
       false},
      {tools::protracker36_file(untagged.build()),
       "a ProTracker 3.6 file whose PTDT chunk holds no module: no format tag at byte 1190", true},
  };
  for (const Case& c : cases) {
    const RunResult run = convert(c.file, kNoConversionList);
    EXPECT_EQ(run.process.exit_code, 7);
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(run.process.err, "vandrel: in.mod: " + c.reason + "\n");
    // Only the untagged module has a complete header, so only that case prints a summary, with an
    // empty tag, before the refusal.
    EXPECT_EQ(run.process.out,
              kBanner + kLoaded + (c.summary ? summary(4, "", 1) : "") + kSourceInvalid);
  }
}

}  // namespace
}  // namespace vandrel::testing

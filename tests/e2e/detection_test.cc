// The summary a run prints for each tag family, and the refusals of files
// that are no module of the family: near misses of tags, files of zeros and
// random bytes, and files of other formats, which are named.
#include <gtest/gtest.h>

#include <random>

#include "module/module_header.h"
#include "module/module_layout.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;

// Checks which files the program takes for modules, what it reports about them and how it refuses
// the rest. Modules that should pass go mostly through copy_and_report, which makes a plain copy,
// checks it and returns the printed text for comparison. Files that should fail go through
// refused_run, which expects status 7 and no output file and returns the result, so that the
// caller can check the reason. Each run has its own scratch directory, so no case sees another's
// files.
std::string copy_and_report(const tools::Bytes& module) {
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(dir / "out.mod"), module);
  return run.out;
}

TEST(DetectionRun, EachTagFamilyPrintsItsChannelsAndId) {
  struct Case {
    std::string tag;
    int channels;
    bool pairs = false;
    tools::Bytes after_tag = {};
  };
  // Given to the FA rows alone; for the other tags nothing is placed after the tag.
  const tools::Bytes four = {0x00, 0x40, 0x00, 0x00};
  const Case cases[] = {{"M.K.", 4},
                        {"M!K!", 4},
                        {"M&K!", 4},
                        {"N.T.", 4},
                        {"FEST", 4},
                        {"PATT", 4},
                        {"NSMS", 4},
                        {"LARD", 4},
                        {"OKTA", 8},
                        {"OCTA", 8},
                        {"CD61", 6},
                        {"CD81", 8},
                        {"16CN", 16},
                        {"32CN", 32},
                        {"10CN", 10},
                        {"FLT4", 4},
                        {"FLT8", 8, true},
                        {"EXO4", 4},
                        {"EXO8", 8, true},
                        {"TDZ1", 1},
                        {"TDZ2", 2},
                        {"TDZ3", 3},
                        {"TDZ4", 4},
                        {"1CHN", 1},
                        {"2CHN", 2},
                        {"3CHN", 3},
                        {"6CHN", 6},
                        {"10CH", 10},
                        {"25CH", 25},
                        {"32CH", 32},
                        {"FA04", 4, false, four},
                        {"FA05", 5, false, four},
                        {"FA08", 8, false, four}};
  for (const Case& c : cases) {
    ModuleBuilder builder;
    builder.tag(c.tag).channels(c.channels).after_tag(c.after_tag);
    // Two patterns; pattern pairs name the second one 2.
    if (c.pairs) {
      // Both branches must report two patterns: here the highest entry 2 stands for the second
      // pattern, below it is 1.
      builder.pattern_pairs().song({0, 2, 0});
    } else {
      builder.song({0, 1, 0});
    }
    const tools::Bytes module = builder.build();
    EXPECT_EQ(copy_and_report(module), copy_run_prefix(summary(c.channels, c.tag, 2)) + kWriteDone)
        << c.tag;
  }
}

// The table above expects four channels for the same tag, so the tag alone cannot decide. Patterns
// of eight channels take 2048 bytes instead of 1024, so a four-channel reading would leave 2048
// bytes of this file unaccounted for.
TEST(DetectionRun, ModsGraveModulesHaveEightChannelsBehindTheirMKTag) {
  ModuleBuilder builder;
  builder.tag("M.K.").channels(8).song({0, 1}).restart(0);
  builder.sample(1, {"converted", tools::Bytes(300, 0x20), 64, 0, 0, 0});
  EXPECT_EQ(copy_and_report(builder.build()), copy_run_prefix(summary(8, "M.K.", 2)) + kWriteDone);
}

ProcessResult refused_run(const tools::Bytes& file) {
  ScratchDir dir;
  dir.write("in.mod", file);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  EXPECT_EQ(run.exit_code, 7);
  // A refusal must come before the output is created; not even an empty file may remain.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
  return run;
}

TEST(DetectionRun, NearMissesAreUntaggedAndTheirTagIsNamed) {
  // Detection and its summary stay as for any untagged module; then byte
  // 1080, a cell of pattern 0 here, names a sample above 15, which no
  // 15-instrument module has, so nothing is written.
  for (const std::string near_miss :
       {"FLT3", "0CHN", "33CH", "33CN", "09CH", "m.k.", "EXO5", "FA09"}) {
    // Without a tag the patterns start at byte 600, so byte 1080 is 480 bytes into pattern 0: row
    // 30, first channel.
    tools::Bytes module =
        ModuleBuilder().tag("").song({0, 1}).sample(1, {"s", tools::Bytes(64)}).build();
    // The letters overwrite one cell. Its sample number comes from the high halves of bytes 0 and
    // 2: for "FLT3", 'F' is 0x46 and 'T' is 0x54, which gives 0x45, sample 69.
    std::copy(near_miss.begin(), near_miss.end(), module.begin() + kTagOffset);
    const ProcessResult run = refused_run(module);
    EXPECT_EQ(run.out, kBanner + kLoaded + summary(4, "", 2) + kSourceInvalid) << near_miss;
    EXPECT_EQ(run.err, "vandrel: in.mod: unknown format tag \"" + near_miss + "\" at byte 1080\n");
  }
}

TEST(DetectionRun, OrderEntry255GivesTheLargestPatternCount) {
  // 256 patterns of 1 KiB each must all be present and are all copied: the
  // file's size is exactly theirs.
  const tools::Bytes module = ModuleBuilder().tag("N.T.").song({255}).build();
  EXPECT_EQ(copy_and_report(module), copy_run_prefix(summary(4, "N.T.", 256)) + kWriteDone);
}

TEST(DetectionRun, AnOrderTableOfJunkAloneStoresNoPatterns) {
  // Every entry 0xFF, and a file not sized for 256 patterns: nothing is
  // pattern data, so both conversions leave every byte as it is.
  ModuleBuilder builder;
  builder.song({0xFF}).patterns(1).sample(1, {"s", tools::Bytes(3000, 0x11)});
  // Fills the whole table of 128 entries, so no smaller pattern number is left to count from.
  for (int i = 0; i < 128; ++i) builder.order_entry(i, 0xFF);
  const tools::Bytes module = builder.build();
  ScratchDir dir;
  dir.write("in.mod", module);
  // On stored patterns this list would halve the periods of sample 1 and swap channels 1 and 4, so
  // any cell taken for pattern data could show up as a changed byte.
  dir.write("both.ini",
            "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
            "[CHCONV]\nactive=1\n1=4\n4=1\n");
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "both.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kBanner + kLoaded + summary(4, "M.K.", 0) + kOrdersLoaded +
                         "Converting periods ... done\nChannel swap ... done\n" + kWriteDone);
  EXPECT_EQ(read_file(dir / "out.mod"), module);
  const ProcessResult info = run_vandrel(dir, {"--info", "in.mod"});
  EXPECT_EQ(info.exit_code, 0);
  EXPECT_NE(info.out.find(" - orders: 255\n - unplayed patterns: none\n"), std::string::npos)
      << info.out;
}

// A 15-instrument song of patterns 0 and 1 whose order table names
// patterns 2 and 3 past the song's end, with one more sample, and room in
// the file for `stored` patterns.
tools::Bytes hidden_pattern_module(int stored) {
  ModuleBuilder builder;
  builder.tag("").song({0, 1}).order_entry(7, 3).order_entry(8, 2).patterns(stored);
  // One note per stored pattern, at row 5 in the second channel, so that the test can tell for
  // each pattern whether it was converted.
  for (int p = 0; p < stored; ++p) builder.cell(p, 5, 1, {1, 428});
  builder.sample(1, {"s", tools::Bytes(6000, 0x6B), 64, 0, 0, 0});
  return builder.build();
}

TEST(DetectionRun, HiddenPatternsWithoutRoomInTheFileAreLeftOutWithAWarning) {
  // 16726 is twice the base frequency, so period 428 becomes 214, well inside the limits, and no
  // clamping is reported.
  const std::string octave =
      "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
      "[CHCONV]\nactive=0\n";
  // The order table is the same in both cases. With two patterns stored, the place where patterns
  // 2 and 3 would lie holds sample data, which a conversion would damage; with four, the hidden
  // patterns are real and must be converted as well.
  for (const int stored : {2, 4}) {
    SCOPED_TRACE(stored);
    const tools::Bytes module = hidden_pattern_module(stored);
    ScratchDir dir;
    dir.write("in.mod", module);
    dir.write("octave.ini", octave);
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "octave.ini"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, kBanner + kLoaded + summary(4, "", stored) + kOrdersLoaded +
                           "Converting periods ... done\n" + kWriteDone);
    const std::string warning =
        "the order table names patterns 2..3 only past the song's end, and "
        "the file has no room for them: taken as not stored";
    EXPECT_EQ(run.err, stored == 2 ? "vandrel: warning: in.mod: " + warning + "\n" : "");
    // Each stored pattern's note moved, and nothing after the patterns.
    const tools::Bytes output = read_file(dir / "out.mod");
    // The header takes 600 bytes and each pattern 1024, so the sample data begins at 2648 for two
    // patterns and at 4696 for four.
    const std::size_t grid = 600 + static_cast<std::size_t>(stored) * 1024;
    for (int p = 0; p < stored; ++p) {
      // The offset within the pattern is 85: row 5, channel 1, second byte of the cell, which
      // holds the low eight bits of the period. 428 is 0x1AC and 214 is 0xD6, so this byte changes
      // from 0xAC to 0xD6.
      EXPECT_NE(output[600 + static_cast<std::size_t>(p) * 1024 + (5 * 4 + 1) * 4 + 1],
                module[600 + static_cast<std::size_t>(p) * 1024 + (5 * 4 + 1) * 4 + 1]);
    }
    EXPECT_TRUE(std::equal(output.begin() + static_cast<std::ptrdiff_t>(grid), output.end(),
                           module.begin() + static_cast<std::ptrdiff_t>(grid)));
    const ProcessResult info = run_vandrel(dir, {"--info", "in.mod"});
    // --info must give the same warning text, and only when the patterns have no room.
    EXPECT_EQ(info.out.find("   " + warning + "\n") != std::string::npos, stored == 2) << info.out;
  }
}

// A fixed seed makes a failing file reproducible; the cast keeps the low eight bits of each draw.
tools::Bytes random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  tools::Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(DetectionRun, ZeroFilledAndRandomFilesAreRefused) {
  // Begins at the bare size of a tagged module's header and goes up to 1 MiB, so that neither a
  // small nor a large file passes on its size.
  for (const std::size_t size :
       {std::size_t{1084}, std::size_t{4000}, std::size_t{70000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    const ProcessResult zeros = refused_run(tools::Bytes(size, 0));
    EXPECT_EQ(zeros.err,
              "vandrel: in.mod: no format tag, and the header does not look like a "
              "15-instrument module's (no sample has any data)\n");
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
      const ProcessResult random = refused_run(random_bytes(size, seed));
      // The reason depends on the random bytes, so only its prefix is fixed.
      EXPECT_TRUE(random.err.starts_with("vandrel: in.mod: ")) << random.err;
    }
  }
}

// A file of `size` bytes that begins with `start` at `offset`, zeros
// elsewhere.
tools::Bytes signed_file(std::size_t size, std::size_t offset, std::string_view start) {
  tools::Bytes bytes(size, 0);
  // The start must fit: offset plus its length may not exceed the file's size.
  std::copy(start.begin(), start.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

TEST(DetectionRun, FilesOfOtherFormatsAreNamed) {
  using namespace std::string_view_literals;
  struct Case {
    tools::Bytes file;
    std::string what;
    // Stays empty for other module formats; packed files and archives get the advice to unpack.
    std::string hint = "";
  };
  const std::string unpack = ": unpack it first";
  // The sv suffix keeps the zero bytes inside signatures, where a plain C string would end. The xz
  // literal is split because a hex escape takes in all hex digits that follow, so \xFD would
  // swallow the 7. The XM file of 600 bytes is shorter than a header and must still be named.
  const Case cases[] = {
      {signed_file(3000, 0, "Extended Module: song"sv), "an XM module (Extended Module)"},
      {signed_file(600, 0, "Extended Module: song"sv), "an XM module (Extended Module)"},
      {signed_file(2000, 44, "SCRM"sv), "an S3M module (Scream Tracker 3)"},
      {signed_file(2000, 0, "IMPM"sv), "an IT module (Impulse Tracker)"},
      {signed_file(2000, 0, "MMD0"sv), "a MED module (OctaMED)"},
      {signed_file(2000, 0, "MMD3"sv), "a MED module (OctaMED)"},
      {signed_file(2000, 0, "OKTASONG"sv), "an Oktalyzer module (OKTASONG)"},
      {signed_file(2000, 0, "MTM\x10"sv), "an MTM module (MultiTracker)"},
      {signed_file(2000, 0, "if"sv), "a 669 module (Composer 669)"},
      {signed_file(2000, 0, "JN"sv), "a 669 module (Composer 669)"},
      {signed_file(2000, 20, "!Scream!\x1A\x02\x02"sv), "an STM module (Scream Tracker 2)"},
      {signed_file(2000, 44, "PTMF"sv), "a PTM module (PolyTracker)"},
      {signed_file(2000, 0, "THX\x01"sv), "an AHX module (THX)"},
      {signed_file(2000, 0, "PP20"sv), "a PowerPacker-packed file (PP20)", unpack},
      {signed_file(2000, 0, "PK\x03\x04"sv), "a zip archive", unpack},
      {signed_file(2000, 0, "\x1F\x8B\x08"sv), "a gzip-compressed file", unpack},
      {signed_file(2000, 0,
                   "\xFD"
                   "7zXZ\x00"sv),
       "an xz-compressed file", unpack},
      {signed_file(2000, 0, "\x20\x00-lh5-"sv), "an LHA archive", unpack},
      {signed_file(2000, 0, "7z\xBC\xAF\x27\x1C"sv), "a 7z archive", unpack},
  };
  for (const Case& c : cases) {
    const ProcessResult run = refused_run(c.file);
    EXPECT_EQ(run.err, "vandrel: in.mod: " + c.what +
                           ", not a module of the four-byte-cell family" + c.hint + "\n");
  }
}

TEST(DetectionRun, ModulesWhoseTitleLooksLikeASignatureAreStillConverted) {
  // A signature only names a file that is refused anyway.
  const tools::Bytes module = ModuleBuilder().title("if only").song({0}).build();
  EXPECT_EQ(copy_and_report(module), copy_run_prefix(summary(4, "M.K.", 1)) + kWriteDone);
}

}  // namespace
}  // namespace vandrel::testing

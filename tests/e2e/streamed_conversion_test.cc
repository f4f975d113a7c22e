// The command line converts a file without holding it: the pattern data a
// block at a time, the rest copied by the kernel. Its files, console text
// and warnings are those of the library, which converts the module whole
// in memory; every way of copying the rest gives the same file; a file
// larger than the memory the run may have is converted; --check reads no
// sample data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "environment_checks.h"
#include "module/module_header.h"
#include "random_grid.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

// A module as a tracker writes it, its patterns of random cells whose
// channels seldom name a sample, and `samples` samples of random data, as
// long as the family allows: their lengths make the file's size, so that
// order entries of 128 and up count.
// The tag "" makes a 15-instrument module; "FLT8" stores pattern pairs
// and "FA08" has bytes after the tag.
tools::Bytes random_file(std::mt19937& random, const std::string& tag, int channels, int patterns,
                         int samples) {
  tools::ModuleBuilder builder;
  const int instruments = tag.empty() ? kUntaggedInstruments : kTaggedInstruments;
  const bool pairs = tag == "FLT8";
  builder.tag(tag).channels(channels).song({0, pairs ? 2 * (patterns - 1) : patterns - 1});
  if (pairs) builder.pattern_pairs();
  if (tag == "FA08") builder.after_tag({0x00, 0x40, 0x00, 0x00});
  for (int number = 1; number <= samples; ++number) {
    // 15-instrument modules have samples of 64 KiB at most.
    const std::size_t words = instruments == kUntaggedInstruments ? 32768 : 65535;
    tools::Bytes data(2 * (1 + random() % words));
    for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
    // Nor have they finetunes.
    const int finetune = instruments == kUntaggedInstruments ? 0 : static_cast<int>(random() % 16);
    builder.sample(number, {"sample " + std::to_string(number), data,
                            static_cast<int>(random() % 65), finetune, 0, 0});
  }
  tools::Bytes bytes = builder.build();
  const std::size_t grid_at = builder.pattern_data_offset();
  const std::size_t grid_bytes =
      static_cast<std::size_t>(patterns) * 64 * static_cast<std::size_t>(channels) * 4;
  fill_random_cells(random, std::span(bytes).subspan(grid_at, grid_bytes), 1);
  // A 15-instrument file's cell at the tag's place names a sample below 16.
  if (instruments == kUntaggedInstruments) bytes[kTagOffset] &= 0x0F;
  return bytes;
}

const std::string kBothByPeriods =
    "[SRCONV]\nactive=1\nmin_per=60\nmax_per=1700\nbase_freq=8363\n1=16726\n2=4181\n5=22050\n9="
    "9000\n"
    "[CHCONV]\nactive=1\n1=2\n2=1\n4=3\n3=4\n";
const std::string kByNotes =
    "[SRCONV]\nactive=1\nmethod=notes\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=11025\n3=44100\n"
    "[CHCONV]\nactive=0\n";

// What the command prints on the error stream for the library's warnings.
std::string warning_lines(const Conversion& conversion) {
  std::string lines;
  for (const Warning& warning : conversion.warnings)
    lines += "vandrel: warning: " + warning.text + "\n";
  return lines;
}

struct FileCase {
  const char* what;
  std::string tag;
  int channels, patterns, samples;
};

TEST(StreamedConversion, GivesTheLibrarysFileConsoleAndWarnings) {
  const FileCase cases[] = {
      {"32 channels, 256 patterns: eight blocks", "32CH", 32, 256, 12},
      {"8 channels, 100 patterns: four blocks", "8CHN", 8, 100, 3},
      {"4 channels, 64 patterns: one block", "M.K.", 4, 64, 1},
      {"15 instruments, 64 patterns", "", 4, 64, 2},
      {"no sample data", "6CHN", 6, 90, 0},
      {"pattern pairs, 40 patterns: two blocks", "FLT8", 8, 40, 2},
      {"bytes after the tag, 40 patterns", "FA08", 8, 40, 2},
      {"2 channels, 200 patterns", "2CHN", 2, 200, 1},
  };
  std::mt19937 random(20261226);
  for (const FileCase& c : cases) {
    const tools::Bytes module = random_file(random, c.tag, c.channels, c.patterns, c.samples);
    for (const std::string& list : {kBothByPeriods, kByNotes, kNoConversionList}) {
      SCOPED_TRACE(std::string(c.what) + ", list " + list);
      const Conversion expected = convert(module, list, "list.ini");
      ASSERT_EQ(expected.status, Status::kOk) << expected.reason;
      ASSERT_NE(expected.console.find(" - patterns: " + std::to_string(c.patterns) + "\n"),
                std::string::npos)
          << expected.console;
      for (const bool in_place : {false, true}) {
        ScratchDir dir;
        dir.write("in.mod", module);
        dir.write("list.ini", list);
        const std::string output = in_place ? "in.mod" : "out.mod";
        const ProcessResult run = run_vandrel(dir, {"in.mod", output, "list.ini"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, expected.console);
        EXPECT_EQ(run.err, with_operands(warning_lines(expected), output, "in.mod"));
        EXPECT_EQ(read_file(dir / output), expected.output);
      }
    }
  }
}

// The calls that strace logged as `call(` ... `= N` with N > 0.
int successful_calls(const fs::path& log, const std::string& call) {
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(call + "(", 0) != 0) continue;
    const std::size_t equals = line.rfind("= ");
    if (equals != std::string::npos && std::atol(line.c_str() + equals + 2) > 0) ++count;
  }
  return count;
}

// Each way the kernel may refuse: the next way copies the rest, and the
// file is the same. strace makes the calls fail and logs which way copied.
TEST(StreamedConversion, EveryWayOfCopyingTheRestGivesTheSameFile) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  struct Refusal {
    std::vector<std::string> injections;
    const char* copying_call;
  };
  const Refusal refusals[] = {
      {{}, "copy_file_range"},
      {{"copy_file_range:error=EXDEV"}, "sendfile"},
      {{"copy_file_range:error=EINVAL"}, "sendfile"},
      {{"copy_file_range:error=ENOSYS", "sendfile:error=EINVAL"}, "pread64"},
      {{"copy_file_range:error=EOPNOTSUPP", "sendfile:error=ENOSYS"}, "pread64"},
  };
  std::mt19937 random(20261227);
  const tools::Bytes module = random_file(random, "8CHN", 8, 20, 5);
  const Conversion expected = convert(module, kBothByPeriods, "list.ini");
  for (const Refusal& refusal : refusals) {
    for (const std::string output : {"new.mod", "in.mod"}) {
      SCOPED_TRACE(std::string(refusal.copying_call) + " copies into " + output);
      ScratchDir dir;
      dir.write("in.mod", module);
      dir.write("list.ini", kBothByPeriods);
      const fs::path log = dir / "trace.log";
      ProcessOptions options;
      options.launcher = {"strace", "-qq",
                          "-o",     log.string(),
                          "-P",     (dir / "in.mod").string(),
                          "-e",     "trace=copy_file_range,sendfile,pread64"};
      for (const std::string& how : refusal.injections) {
        options.launcher.push_back("-e");
        options.launcher.push_back("inject=" + how);
      }
      const ProcessResult run = run_vandrel(dir, {"in.mod", output, "list.ini"}, options);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(read_file(dir / output), expected.output);
      // The header and the pattern data take two reads of their own.
      const int before = refusal.copying_call == std::string("pread64") ? 2 : 0;
      EXPECT_GT(successful_calls(log, refusal.copying_call), before);
      fs::remove(log);
      std::vector<std::string> entries = {"in.mod", "list.ini"};
      if (output != "in.mod") entries.push_back(output);
      EXPECT_EQ(dir.entries(), entries);  // no temporary file left
    }
  }
}

// A file is never held whole: one of 16 MiB converts with an address space
// of 12 MiB. (A sparse file: the size is what counts.)
TEST(StreamedConversion, ConvertsAFileLargerThanTheMemoryItMayHave) {
  if (const std::string why = why_no_memory_limit(); !why.empty()) GTEST_SKIP() << why;
  std::mt19937 random(20261228);
  ScratchDir dir;
  const tools::Bytes module = random_file(random, "8CHN", 8, 20, 0);
  dir.write("in.mod", module);
  fs::resize_file(dir / "in.mod", 16 << 20);
  dir.write("list.ini", kBothByPeriods);
  ProcessOptions options;
  options.address_space_limit = 12 << 20;
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  tools::Bytes whole = module;
  whole.resize(16 << 20);
  EXPECT_EQ(read_file(dir / "out.mod"), convert(whole, kBothByPeriods, "list.ini").output);
}

// --check reads the header and the pattern data, and nothing after them.
TEST(StreamedConversion, CheckReadsNoSampleData) {
  if (const std::string why = why_no_strace(); !why.empty()) GTEST_SKIP() << why;
  std::mt19937 random(20261229);
  const tools::Bytes module = random_file(random, "8CHN", 8, 20, 4);
  const std::size_t grid_end = pattern_data_at(kTaggedInstruments) + 20 * 64 * 8 * 4;
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("list.ini", kBothByPeriods);
  const fs::path log = dir / "trace.log";
  ProcessOptions options;
  options.launcher = {
      "strace", "-qq",
      "-s",     "0",
      "-o",     log.string(),
      "-P",     (dir / "in.mod").string(),
      "-e",     "trace=read,pread64,readv,preadv,preadv2,mmap,copy_file_range,sendfile,splice"};
  const ProcessResult run = run_vandrel(dir, {"--check", "in.mod", "list.ini"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::ifstream in(log);
  std::size_t reads = 0;
  for (std::string line; std::getline(in, line);) {
    // pread64(FD, "", COUNT, OFFSET) = GOT
    ASSERT_EQ(line.rfind("pread64(", 0), 0u) << line;
    const std::size_t offset_at = line.rfind(", ") + 2;
    const std::size_t got = std::stoul(line.substr(line.rfind("= ") + 2));
    EXPECT_LE(std::stoul(line.substr(offset_at)) + got, grid_end) << line;
    ++reads;
  }
  EXPECT_EQ(reads, 2u);  // the header, then the rest of the grid
}

}  // namespace
}  // namespace vandrel::testing

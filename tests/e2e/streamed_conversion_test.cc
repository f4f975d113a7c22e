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

// A module of random cells, channels that seldom name a sample, and random
// sample data after the grid.
tools::Bytes random_file(std::mt19937& random, int channels, int patterns, int instruments,
                         std::size_t sample_bytes) {
  RandomModule module = random_module(random, channels, patterns, instruments, 1);
  const std::string tag = instruments == kUntaggedInstruments ? ""
                          : channels == 4                     ? "M.K."
                          : channels < 10                     ? std::to_string(channels) + "CHN"
                                                              : std::to_string(channels) + "CH";
  std::copy(tag.begin(), tag.end(), module.bytes.begin() + static_cast<std::ptrdiff_t>(kTagOffset));
  // Every order names the last pattern, so that all are stored.
  std::fill_n(module.bytes.begin() + static_cast<std::ptrdiff_t>(order_table_at(instruments)),
              kOrderTableLength, static_cast<std::uint8_t>(patterns - 1));
  if (instruments == kUntaggedInstruments) {
    // What a 15-instrument header must hold: song length, volumes and the
    // first cell byte of the tag positions within their ranges.
    module.bytes[song_length_at(instruments)] = 1;
    for (int number = 1; number <= instruments; ++number) {
      module.bytes[instrument_record_at(number) + kRecordVolumeOffset] = 64;
    }
    module.bytes[kTagOffset] &= 0x0F;
  }
  for (std::size_t i = 0; i < sample_bytes; ++i) module.bytes.push_back(static_cast<std::uint8_t>(random()));
  return module.bytes;
}

const std::string kBothByPeriods =
    "[SRCONV]\nactive=1\nmin_per=60\nmax_per=1700\nbase_freq=8363\n1=16726\n2=4181\n5=22050\n9=9000\n"
    "[CHCONV]\nactive=1\n1=2\n2=1\n4=3\n3=4\n";
const std::string kByNotes =
    "[SRCONV]\nactive=1\nmethod=notes\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=11025\n3=44100\n"
    "[CHCONV]\nactive=0\n";

// What the command prints on the error stream for the library's warnings.
std::string warning_lines(const Conversion& conversion) {
  std::string lines;
  for (const std::string& warning : conversion.warnings) lines += "vandrel: warning: " + warning + "\n";
  return lines;
}

struct FileCase {
  const char* what;
  int channels, patterns, instruments;
  std::size_t sample_bytes;
};

TEST(StreamedConversion, GivesTheLibrarysFileConsoleAndWarnings) {
  const FileCase cases[] = {
      {"32 channels, 256 patterns: eight blocks", 32, 256, kTaggedInstruments, 1 << 20},
      {"8 channels, 100 patterns: three blocks", 8, 100, kTaggedInstruments, 70000},
      {"4 channels, 64 patterns: one block", 4, 64, kTaggedInstruments, 5000},
      {"15 instruments, 100 patterns", 4, 100, kUntaggedInstruments, 1000},
      {"no sample data", 6, 90, kTaggedInstruments, 0},
  };
  std::mt19937 random(20261226);
  for (const FileCase& c : cases) {
    const tools::Bytes module = random_file(random, c.channels, c.patterns, c.instruments, c.sample_bytes);
    for (const std::string& list : {kBothByPeriods, kByNotes, kNoConversionList}) {
      SCOPED_TRACE(std::string(c.what) + ", list " + list);
      const Conversion expected = convert(module, list, "list.ini");
      ASSERT_EQ(expected.status, Status::kOk) << expected.reason;
      for (const bool in_place : {false, true}) {
        ScratchDir dir;
        dir.write("in.mod", module);
        dir.write("list.ini", list);
        const std::string output = in_place ? "in.mod" : "out.mod";
        const ProcessResult run = run_vandrel(dir, {"in.mod", output, "list.ini"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, expected.console);
        EXPECT_EQ(run.err, warning_lines(expected));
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
  const tools::Bytes module = random_file(random, 8, 20, kTaggedInstruments, 300000);
  const Conversion expected = convert(module, kBothByPeriods, "list.ini");
  for (const Refusal& refusal : refusals) {
    for (const std::string output : {"new.mod", "in.mod"}) {
      SCOPED_TRACE(std::string(refusal.copying_call) + " copies into " + output);
      ScratchDir dir;
      dir.write("in.mod", module);
      dir.write("list.ini", kBothByPeriods);
      const fs::path log = dir / "trace.log";
      ProcessOptions options;
      options.launcher = {"strace", "-qq", "-o", log.string(), "-P", (dir / "in.mod").string(),
                          "-e", "trace=copy_file_range,sendfile,pread64"};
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
  const tools::Bytes module = random_file(random, 8, 20, kTaggedInstruments, 0);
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
  const tools::Bytes module = random_file(random, 8, 20, kTaggedInstruments, 200000);
  const std::size_t grid_end = pattern_data_at(kTaggedInstruments) + 20 * 64 * 8 * 4;
  ScratchDir dir;
  dir.write("in.mod", module);
  dir.write("list.ini", kBothByPeriods);
  const fs::path log = dir / "trace.log";
  ProcessOptions options;
  options.launcher = {"strace", "-qq", "-s", "0", "-o", log.string(), "-P", (dir / "in.mod").string(),
                      "-e", "trace=read,pread64,readv,preadv,preadv2,mmap,copy_file_range,sendfile,splice"};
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

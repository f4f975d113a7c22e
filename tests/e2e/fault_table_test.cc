// Damaged inputs and hostile environments, each with its exit status and
// exact console text. After every refused or failed run the scratch
// directory is exactly as before: the source byte-identical, an existing
// output unchanged (content and mode), no temporary file left.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "module/module_header.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::ModuleBuilder;

// Every entry below the directory: its kind, mode bits and content (or link
// target), so any change at all shows.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    std::string state = std::to_string(static_cast<int>(status.type())) + ":" +
                        std::to_string(static_cast<unsigned>(status.permissions())) + ":";
    if (fs::is_symlink(status)) {
      state += fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      const tools::Bytes bytes = read_file(entry.path());
      state += std::string(bytes.begin(), bytes.end());
    }
    entries[fs::relative(entry.path(), root).string()] = state;
  }
  return entries;
}

tools::Bytes with_trailing(ModuleBuilder module) {
  tools::Bytes trailing(30000);
  for (std::size_t i = 0; i < trailing.size(); ++i) trailing[i] = static_cast<std::uint8_t>(i * 13);
  return module.cell(0, 0, 0, {1, 428}).trailing(trailing).build();
}

const tools::Bytes kTagged = with_trailing(ModuleBuilder().tag("8CHN").channels(8).song({0, 1}));
const tools::Bytes kModule = with_trailing(ModuleBuilder().song({0, 1}));
const tools::Bytes kUntagged = ModuleBuilder().tag("").song({0}).build();
constexpr std::size_t kTaggedData = pattern_data_at(kTaggedInstruments);

tools::Bytes cut(const tools::Bytes& bytes, std::size_t size) {
  return tools::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

struct FaultCase {
  const char* what;
  // Fills the directory and returns the arguments of the run.
  std::function<std::vector<std::string>(const ScratchDir&)> prepare;
  ProcessOptions options;
  int status;
  std::string out;
};

// A directory holding the source `module`, a valid list and an earlier output.
std::function<std::vector<std::string>(const ScratchDir&)> source(tools::Bytes module,
                                                                  std::string output = "out.mod") {
  return [module, output](const ScratchDir& dir) {
    dir.write("in.mod", module);
    dir.write("orders.ini", kNoConversionList);
    dir.write("out.mod", std::string("an earlier conversion"));
    return std::vector<std::string>{"in.mod", output, "orders.ini"};
  };
}

// A directory holding a good module and the list `name`, made by `make`.
std::function<std::vector<std::string>(const ScratchDir&)> list(
    std::string name, std::function<void(const ScratchDir&)> make) {
  return [name, make](const ScratchDir& dir) {
    dir.write("in.mod", kModule);
    dir.write("out.mod", std::string("an earlier conversion"));
    make(dir);
    return std::vector<std::string>{"in.mod", "out.mod", name};
  };
}

ProcessOptions file_size_limit(long bytes) {
  ProcessOptions options;
  options.file_size_limit = bytes;
  return options;
}

ProcessOptions piped(const tools::Bytes& bytes) {
  ProcessOptions options;
  options.stdin_pipe = std::string(bytes.begin(), bytes.end());
  return options;
}

const std::string kHeaderFail = kBanner + kLoaded + kSourceInvalid;
const std::string kTaggedPrefix = kBanner + kLoaded + summary(8, "8CHN", 2);
const std::string kModulePrefix = kBanner + kLoaded + summary(4, "M.K.", 2);
const std::string kWriteFailRun = kModulePrefix + kOrdersLoaded + kWriteFailed;

tools::Bytes garbage(std::size_t size) {
  tools::Bytes bytes;
  std::uint32_t state = 99;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return bytes;
}

// A module of another family: a 31-instrument header with a tag this
// converter does not know, so it is laid out as a 15-instrument module.
tools::Bytes foreign(const std::string& tag, int channels) {
  return with_trailing(ModuleBuilder()
                           .tag(tag)
                           .channels(channels)
                           .song({0, 1})
                           .sample(1, {"lead", tools::Bytes(512), 64, 0, 0, 0})
                           .sample(2, {"bass", tools::Bytes(256), 48, 0, 0, 0}));
}

// What a run prints for a file detected as a 15-instrument module whose
// header is then refused: its summary (the pattern count from the
// 15-instrument order table) and the refusal.
std::string refused_untagged(const tools::Bytes& bytes) {
  const auto orders = bytes.begin() + order_table_at(kUntaggedInstruments);
  const int patterns = 1 + *std::max_element(orders, orders + kOrderTableLength);
  return kBanner + kLoaded + summary(4, "", patterns) + kSourceInvalid;
}

const tools::Bytes kNoModule = garbage(270000);

const FaultCase kCases[] = {
    {"no arguments", [](const ScratchDir& dir) { source(kModule)(dir); return std::vector<std::string>{}; },
     {}, 1, kBanner + "Invalid parameter count!\n\n"},
    {"two arguments", [](const ScratchDir& dir) { source(kModule)(dir); return std::vector<std::string>{"in.mod", "out.mod"}; },
     {}, 1, kBanner + "Invalid parameter count!\n\n"},
    {"four arguments",
     [](const ScratchDir& dir) {
       auto args = source(kModule)(dir);
       args.push_back("extra");
       return args;
     },
     {}, 1, kBanner + "Invalid parameter count!\n\n"},
    {"missing source", [](const ScratchDir& dir) { auto args = source(kModule)(dir); args[0] = "none.mod"; return args; },
     {}, 2, kBanner + "Can't open ProTracker source file!\n\n"},
    {"directory as source",
     [](const ScratchDir& dir) {
       auto args = source(kModule)(dir);
       fs::create_directory(dir / "folder.mod");
       args[0] = "folder.mod";
       return args;
     },
     {}, 2, kBanner + "Can't open ProTracker source file!\n\n"},
    {"empty source name", [](const ScratchDir& dir) { auto args = source(kModule)(dir); args[0] = ""; return args; },
     {}, 2, kBanner + "Can't open ProTracker source file!\n\n"},
    {"pipe as source", [](const ScratchDir& dir) { auto args = source(kModule)(dir); args[0] = "/dev/stdin"; return args; },
     piped(kModule), 3, kBanner + "System error!\n\n"},
    {"empty source", source({}), {}, 7, kHeaderFail},
    {"one byte", source({0x4D}), {}, 7, kHeaderFail},
    {"cut inside the order table", source(cut(kTagged, order_table_at(kTaggedInstruments) + 48)), {}, 7, kHeaderFail},
    {"cut inside the tag", source(cut(kTagged, kTagOffset + 3)), {}, 7, kHeaderFail},
    {"untagged, cut before its pattern data", source(cut(kUntagged, pattern_data_at(kUntaggedInstruments) - 1)), {}, 7, kHeaderFail},
    {"header only", source(cut(kTagged, kTaggedData)), {}, 7, kTaggedPrefix + kSourceInvalid},
    {"cut after the first row", source(cut(kTagged, kTaggedData + 32)), {}, 7, kTaggedPrefix + kSourceInvalid},
    {"cut after the first pattern", source(cut(kTagged, kTaggedData + 2048)), {}, 7, kTaggedPrefix + kSourceInvalid},
    {"one byte short of the grid", source(cut(kTagged, kTaggedData + 2 * 2048 - 1)), {}, 7, kTaggedPrefix + kSourceInvalid},
    {"untagged, one byte short", source(cut(kUntagged, kUntagged.size() - 1)), {}, 7,
     kBanner + kLoaded + summary(4, "", 1) + kSourceInvalid},
    {"OCTA module", source(foreign("OCTA", 8)), {}, 7, refused_untagged(foreign("OCTA", 8))},
    {"CD61 module", source(foreign("CD61", 6)), {}, 7, refused_untagged(foreign("CD61", 6))},
    {"FA08 module", source(foreign("FA08", 8)), {}, 7, refused_untagged(foreign("FA08", 8))},
    {"2CHN module", source(foreign("2CHN", 2)), {}, 7, refused_untagged(foreign("2CHN", 2))},
    {"3CHN module", source(foreign("3CHN", 3)), {}, 7, refused_untagged(foreign("3CHN", 3))},
    {"FLT3 module", source(foreign("FLT3", 3)), {}, 7, refused_untagged(foreign("FLT3", 3))},
    {"TDZ1 module", source(foreign("TDZ1", 1)), {}, 7, refused_untagged(foreign("TDZ1", 1))},
    {"random file of 270000 bytes", source(kNoModule), {}, 7, refused_untagged(kNoModule)},
    {"missing list", list("none.ini", [](const ScratchDir&) {}), {}, 4, kModulePrefix + kOrdersOpenFailed},
    {"list is a directory", list("lists", [](const ScratchDir& dir) { fs::create_directory(dir / "lists"); }), {}, 4,
     kModulePrefix + kOrdersOpenFailed},
    {"list is a device", list("../../../../../../../../dev/zero", [](const ScratchDir&) {}), {}, 4,
     kModulePrefix + kOrdersOpenFailed},
    {"empty list", list("empty.ini", [](const ScratchDir& dir) { dir.write("empty.ini", std::string()); }), {}, 5,
     kModulePrefix + kOrdersInvalid},
    {"binary garbage list", list("garbage.ini", [](const ScratchDir& dir) { dir.write("garbage.ini", garbage(100000)); }),
     {}, 5, kModulePrefix + kOrdersInvalid},
    {"list with a 1 MiB line",
     list("long.ini",
          [](const ScratchDir& dir) {
            dir.write("long.ini", "[SRCONV]\n" + std::string(1 << 20, 'k') + "\n[CHCONV]\nactive=0\n");
          }),
     {}, 5, kModulePrefix + kOrdersInvalid},
    {"output in a missing directory", source(kModule, "missing/out.mod"), {}, 6, kWriteFailRun},
    {"output under /proc", source(kModule, "/proc/vandrel-out.mod"), {}, 6, kWriteFailRun},
    {"output is a directory", source(kModule, "."), {}, 6, kWriteFailRun},
    {"output to /dev/full", source(kModule, "/dev/full"), {}, 6, kWriteFailRun},
    {"write fails part-way over the source", source(kModule, "in.mod"), file_size_limit(8192), 6, kWriteFailRun},
    {"write fails part-way over an earlier output", source(kModule), file_size_limit(8192), 6, kWriteFailRun},
    {"write fails part-way through a symbolic link",
     [](const ScratchDir& dir) {
       auto args = source(kModule)(dir);
       fs::create_symlink("out.mod", dir / "link.mod");
       args[1] = "link.mod";
       return args;
     },
     file_size_limit(8192), 6, kWriteFailRun},
    {"write fails part-way over a read-only output",
     [](const ScratchDir& dir) {
       auto args = source(kModule)(dir);
       fs::permissions(dir / "out.mod", fs::perms::owner_read | fs::perms::group_read,
                       fs::perm_options::replace);
       return args;
     },
     file_size_limit(8192), 6, kWriteFailRun},
};

TEST(FaultTable, EveryFailureLeavesTheDirectoryAsItWas) {
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::vector<std::string> args = c.prepare(dir);
    const auto before = snapshot(dir.path());
    const ProcessResult run = run_vandrel(dir, args, c.options);
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_EQ(run.out, c.out);
    // Standard output is the protocol; the reason goes to the error stream.
    EXPECT_EQ(run.err.rfind("vandrel: ", 0), 0u) << run.err;
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace vandrel::testing

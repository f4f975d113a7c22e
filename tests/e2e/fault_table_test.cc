// Damaged inputs and hostile environments, each with its exit status, exact
// console text and error-stream reason. After every refused, failed or
// interrupted run the scratch directory is exactly as before: the source
// byte-identical, an existing output unchanged (content, mode and owner),
// no temporary file left. So too after conversions in place of modules
// whose sample data an earlier reading took for patterns: their patterns
// hold no notes, so nothing may change.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "environment_checks.h"
#include "module/module_header.h"
#include "module/module_layout.h"
#include "test_names.h"
#include "tree_snapshot.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::ModuleBuilder;

tools::Bytes with_trailing(ModuleBuilder module) {
  tools::Bytes trailing(30000);
  for (std::size_t i = 0; i < trailing.size(); ++i) trailing[i] = static_cast<std::uint8_t>(i * 13);
  return module.cell(0, 0, 0, {1, 428}).trailing(trailing).build();
}

const tools::Bytes kTagged = with_trailing(ModuleBuilder().tag("8CHN").channels(8).song({0, 1}));
const tools::Bytes kModule = with_trailing(ModuleBuilder().song({0, 1}));
const tools::Bytes kUntagged =
    ModuleBuilder().tag("").song({0}).sample(1, {"s", tools::Bytes(2)}).build();
constexpr std::size_t kTaggedData = pattern_data_at(kTaggedInstruments);

tools::Bytes cut(const tools::Bytes& bytes, std::size_t size) {
  return tools::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// What the run must have written to the error stream: exactly `text`; or
// text that starts with it, where the system's words vary; or that ends
// with it, after warnings too many to list. "{dir}" stands for the scratch
// directory.
struct ErrorText {
  enum class Match { Exact, Start, End };
  std::string text;
  Match match = Match::Exact;
};
ErrorText reason(const std::string& line) { return {"vandrel: " + line + "\n"}; }
ErrorText reason_starting(const std::string& start) {
  return {"vandrel: " + start, ErrorText::Match::Start};
}
ErrorText reason_after_warnings(const std::string& line) {
  return {"vandrel: " + line + "\n", ErrorText::Match::End};
}

// Fills the directory (and the run's options, where the case needs them)
// and returns the arguments of the run.
using Prepare = std::function<std::vector<std::string>(const ScratchDir&, ProcessOptions&)>;

// What a case needs of the machine: a check from environment_checks.h.
using Requirement = std::function<std::string()>;
std::string always_possible() { return ""; }

struct FaultCase {
  const char* what;
  Prepare prepare;
  int status;  // when killed_by is 0
  std::string out;
  ErrorText err;
  int killed_by = 0;  // the signal that must end the run
  Requirement requires_ = always_possible;
};

// A directory holding the source `module`, a valid list and an earlier output.
Prepare source(tools::Bytes module, std::string output = "out.mod") {
  return [module, output](const ScratchDir& dir, ProcessOptions&) {
    dir.write("in.mod", module);
    dir.write("orders.ini", kNoConversionList);
    dir.write("out.mod", std::string("an earlier conversion"));
    return std::vector<std::string>{"in.mod", output, "orders.ini"};
  };
}

// The source case, then `change` applied to the directory, the options or
// the arguments.
Prepare source_and(
    std::function<void(const ScratchDir&, ProcessOptions&, std::vector<std::string>&)> change,
    tools::Bytes module = kModule) {
  return [change, module](const ScratchDir& dir, ProcessOptions& options) {
    std::vector<std::string> args = source(module)(dir, options);
    change(dir, options, args);
    return args;
  };
}

// A directory holding a good module and the list `name`, made by `make`.
Prepare list(std::string name, std::function<void(const ScratchDir&)> make) {
  return [name, make](const ScratchDir& dir, ProcessOptions&) {
    dir.write("in.mod", kModule);
    dir.write("out.mod", std::string("an earlier conversion"));
    make(dir);
    return std::vector<std::string>{"in.mod", "out.mod", name};
  };
}

// An earlier output named `name` (255 bytes: a file-name limit) beside the
// source, under a file-size limit below the module's size.
Prepare long_name_under_size_limit(std::string name) {
  return [name](const ScratchDir& dir, ProcessOptions& options) {
    std::vector<std::string> args = source(kModule)(dir, options);
    dir.write(name, std::string("an earlier conversion"));
    args[1] = name;
    options.file_size_limit = 8192;
    return args;
  };
}

// The source case with the scratch directory open to the other user and the
// run made as that user; `arrange` then sets owners and modes.
Prepare as_other_user(std::function<void(const ScratchDir&)> arrange) {
  return source_and(
      [arrange](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>&) {
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        arrange(dir);
        options.launcher = kAsOtherUser;
      });
}

void give_to_other_user(const fs::path& path) {
  ASSERT_EQ(lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
}

// The run stopped by `signal` at the first call of one of the system calls
// `calls`, which then fails with EINTR instead of doing anything (strace
// runs the program). `more` adds further strace options.
std::vector<std::string> interrupted_at(const std::string& calls, const char* signal_name,
                                        std::vector<std::string> more = {}) {
  std::vector<std::string> launcher = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + calls};
  launcher.insert(launcher.end(), more.begin(), more.end());
  launcher.push_back("-e");
  launcher.push_back("inject=" + calls + ":error=EINTR:signal=" + signal_name + ":when=1");
  return launcher;
}

Prepare killed(std::vector<std::string> launcher) {
  return source_and([launcher](const ScratchDir&, ProcessOptions& options,
                               std::vector<std::string>&) { options.launcher = launcher; });
}

const std::string kRenames = "rename,renameat,renameat2";

const std::string kUsageHint = usage_hint(kConvertSynopsis);
const std::string kHeaderFail = kBanner + kLoaded + kSourceInvalid;
const std::string kTaggedPrefix = kBanner + kLoaded + summary(8, "8CHN", 2);
const std::string kModulePrefix = kBanner + kLoaded + summary(4, "M.K.", 2);
const std::string kWriteFailRun = kModulePrefix + kOrdersLoaded + kWriteFailed;
const std::string kKilledInWrite = kModulePrefix + kOrdersLoaded + kWriting;
const std::string kLongName = std::string(251, 'o') + ".mod";

tools::Bytes garbage(std::size_t size) {
  tools::Bytes bytes;
  std::uint32_t state = 99;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return bytes;
}

ErrorText short_header(int size) {
  return reason("in.mod: shorter than a module header: " + std::to_string(size) + " bytes of 1084");
}
// A module with a tag this converter does not know: it is laid out as a
// 15-instrument module, and its tag bytes are a cell of pattern 0 there.
tools::Bytes foreign(const std::string& tag, int channels) {
  return with_trailing(ModuleBuilder()
                           .tag(tag)
                           .channels(channels)
                           .song({0, 1})
                           .sample(1, {"lead", tools::Bytes(512), 64, 0, 0, 0})
                           .sample(2, {"bass", tools::Bytes(256), 48, 0, 0, 0}));
}

// What a run prints for a file whose header is refused after detection:
// its summary and the refusal.
std::string refused_run(const tools::Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  const ModuleLayout layout = detect_layout(image);
  const std::string tag = layout.instruments == kTaggedInstruments
                              ? std::string(layout.tag.begin(), layout.tag.end())
                              : "";
  return kBanner + kLoaded + summary(layout.channels, tag, layout.patterns) + kSourceInvalid;
}

const std::string kNotUntagged =
    "in.mod: no format tag, and the header does not look like a 15-instrument module's (";

ErrorText tag_refused(const std::string& tag) {
  return reason("in.mod: unknown format tag \"" + tag + "\" at byte 1080");
}

// Sample data made of notes: sample 1 at period 428 in every cell, which a
// retuning would change wherever it took them for pattern data.
tools::Bytes note_cells(std::size_t size) {
  tools::Bytes bytes;
  while (bytes.size() < size) {
    const auto cell = tools::encode_note({1, 428});
    bytes.insert(bytes.end(), cell.begin(), cell.end());
  }
  return bytes;
}

const std::string kRetuneSampleOne =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n";

// The module converted in place by a list that retunes sample 1.
Prepare retuned_in_place(tools::Bytes module) {
  return [module](const ScratchDir& dir, ProcessOptions&) {
    dir.write("in.mod", module);
    dir.write("orders.ini", kRetuneSampleOne);
    return std::vector<std::string>{"in.mod", "in.mod", "orders.ini"};
  };
}

std::string retuned_run(const std::string& summary_lines) {
  return kBanner + kLoaded + summary_lines + kOrdersLoaded + "Converting periods ... done\n" +
         kWriteDone;
}

// Two 8-channel patterns stored as four 4-channel ones: read as eight
// interleaved channels, order entry 2 would make three patterns, 2,048
// bytes of them sample data.
const tools::Bytes kStartrekker8 = ModuleBuilder()
                                       .tag("FLT8")
                                       .channels(8)
                                       .pattern_pairs()
                                       .song({0, 2})
                                       .sample(1, {"notes", note_cells(4096), 64, 0, 0, 0})
                                       .build();

// Junk 0xFF beyond a song of two patterns, over 300,000 bytes of samples
// that would hold 256 patterns.
const tools::Bytes kJunkOrders = ModuleBuilder()
                                     .song({0, 1})
                                     .order_entry(5, 0xFF)
                                     .patterns(2)
                                     .sample(1, {"a", note_cells(100000), 64, 0, 0, 0})
                                     .sample(2, {"b", note_cells(100000), 64, 0, 0, 0})
                                     .sample(3, {"c", note_cells(100000), 64, 0, 0, 0})
                                     .build();

tools::Bytes with_tag_at_1080(tools::Bytes bytes, const std::string& tag) {
  std::copy(tag.begin(), tag.end(), bytes.begin() + kTagOffset);
  return bytes;
}

const tools::Bytes kNoModule = garbage(270000);

const ErrorText kDenied = reason("cannot open 'out.mod' for writing: Permission denied");

// A list that exchanges the first two channels, so that the pattern data
// are read and converted.
const std::string kSwapList = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n";
const std::string kSwapped = kModulePrefix + kOrdersLoaded + "Channel swap ... done\n";

// The source case converting with kSwapList, run by strace with the
// injections `inject` (each "CALL:HOW") in the calls on the source (the
// loader's reads of libraries do not count).
Prepare swapped_with(std::vector<std::string> inject) {
  return source_and(
      [inject](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>&) {
        dir.write("orders.ini", kSwapList);
        options.launcher = {"strace", "-qq",
                            "-o",     "/dev/null",
                            "-P",     (dir / "in.mod").string(),
                            "-e",     "trace=pread64,copy_file_range,sendfile"};
        for (const std::string& how : inject) {
          options.launcher.push_back("-e");
          options.launcher.push_back("inject=" + how);
        }
      });
}

const FaultCase kCases[] = {
    {"no arguments",
     [](const ScratchDir& dir, ProcessOptions& options) {
       source(kModule)(dir, options);
       return std::vector<std::string>{};
     },
     1,
     kBanner + "Invalid parameter count!\n\n",
     {"vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 0\n" + kUsageHint}},
    {"two arguments",
     [](const ScratchDir& dir, ProcessOptions& options) {
       source(kModule)(dir, options);
       return std::vector<std::string>{"in.mod", "out.mod"};
     },
     1,
     kBanner + "Invalid parameter count!\n\n",
     {"vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 2\n" + kUsageHint}},
    {"four arguments",
     source_and([](const ScratchDir&, ProcessOptions&, std::vector<std::string>& args) {
       args.push_back("extra");
     }),
     1,
     kBanner + "Invalid parameter count!\n\n",
     {"vandrel: expected 3 arguments (SOURCE OUTPUT ORDERS), got 4\n" + kUsageHint}},
    {"missing source",
     source_and([](const ScratchDir&, ProcessOptions&, std::vector<std::string>& args) {
       args[0] = "none.mod";
     }),
     2, kBanner + "Can't open ProTracker source file!\n\n",
     reason("cannot open 'none.mod': No such file or directory")},
    {"directory as source",
     source_and([](const ScratchDir& dir, ProcessOptions&, std::vector<std::string>& args) {
       fs::create_directory(dir / "folder.mod");
       args[0] = "folder.mod";
     }),
     2, kBanner + "Can't open ProTracker source file!\n\n", reason("'folder.mod' is a directory")},
    {"empty source name",
     source_and(
         [](const ScratchDir&, ProcessOptions&, std::vector<std::string>& args) { args[0] = ""; }),
     2, kBanner + "Can't open ProTracker source file!\n\n",
     reason("cannot open '': No such file or directory")},
    // With no writer, opening a FIFO would wait forever, and reading one
    // that waits for a writer would too; `timeout` turns a hang into a
    // failure of the case. It reads as empty.
    {"FIFO without a writer reads as empty",
     source_and([](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>& args) {
       ASSERT_EQ(mkfifo((dir / "fifo.mod").c_str(), 0644), 0);
       args[0] = "fifo.mod";
       options.launcher = {"timeout", "20"};
     }),
     7, kHeaderFail, reason("fifo.mod: shorter than a module header: 0 bytes of 1084")},
    // A sparse file: the size is what counts, not the bytes. A file is
    // converted without holding it (see StreamedConversion), but a device
    // gets nothing before the whole module is read, so it is held.
    {"source larger than the memory limit written to a device",
     source_and([](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>& args) {
       fs::resize_file(dir / "in.mod", 16 << 20);
       options.address_space_limit = 12 << 20;
       args[1] = "/dev/null";
     }),
     3, kModulePrefix + kOrdersLoaded + "System error!\n\n",
     reason("not enough memory for 'in.mod' (16777216 bytes)"), 0, why_no_memory_limit},
    {"empty source", source({}), 7, kHeaderFail, short_header(0)},
    {"one byte", source({0x4D}), 7, kHeaderFail, short_header(1)},
    {"cut inside the order table", source(cut(kTagged, 1000)), 7, kHeaderFail, short_header(1000)},
    {"cut inside the tag", source(cut(kTagged, kTagOffset + 3)), 7, kHeaderFail,
     short_header(1083)},
    {"untagged, cut before its pattern data",
     source(cut(kUntagged, pattern_data_at(kUntaggedInstruments) - 1)), 7, kHeaderFail,
     short_header(599)},
    {"header only", source(cut(kTagged, kTaggedData)), 7, kTaggedPrefix + kSourceInvalid,
     reason("in.mod: the patterns it announces need 5180 bytes, the file has 1084")},
    {"cut after the first row", source(cut(kTagged, kTaggedData + 32)), 7,
     kTaggedPrefix + kSourceInvalid,
     reason("in.mod: the patterns it announces need 5180 bytes, the file has 1116")},
    {"cut after the first pattern", source(cut(kTagged, kTaggedData + 2048)), 7,
     kTaggedPrefix + kSourceInvalid,
     reason("in.mod: the patterns it announces need 5180 bytes, the file has 3132")},
    {"one byte short of the grid", source(cut(kTagged, kTaggedData + 2 * 2048 - 1)), 7,
     kTaggedPrefix + kSourceInvalid,
     reason("in.mod: the patterns it announces need 5180 bytes, the file has 5179")},
    {"untagged, one byte short",
     source(cut(kUntagged, pattern_data_at(kUntaggedInstruments) + 1023)), 7,
     kBanner + kLoaded + summary(4, "", 1) + kSourceInvalid,
     reason("in.mod: the patterns it announces need 1624 bytes, the file has 1623")},
    {"FLT3 module", source(foreign("FLT3", 3)), 7, refused_run(foreign("FLT3", 3)),
     tag_refused("FLT3")},
    {"EXO6 module", source(foreign("EXO6", 6)), 7, refused_run(foreign("EXO6", 6)),
     tag_refused("EXO6")},
    {"33CN module", source(foreign("33CN", 33)), 7, refused_run(foreign("33CN", 33)),
     tag_refused("33CN")},
    {"random file of 270000 bytes", source(kNoModule), 7, refused_run(kNoModule),
     reason_starting(kNotUntagged)},
    {"zero-filled file of 4000 bytes", source(tools::Bytes(4000, 0)), 7,
     refused_run(tools::Bytes(4000, 0)), reason(kNotUntagged + "no sample has any data)")},
    {"random file with a tag at byte 1080", source(with_tag_at_1080(kNoModule, "M.K.")), 7,
     refused_run(with_tag_at_1080(kNoModule, "M.K.")),
     reason_starting("in.mod: the sample table does not look like a module's: ")},
    {"FLT8 with an odd order entry",
     source(ModuleBuilder().tag("FLT8").channels(8).pattern_pairs().song({0, 3}).build()), 7,
     kBanner + kLoaded + summary(8, "FLT8", 2) + kSourceInvalid,
     reason("in.mod: the order table names pattern 3, but \"FLT8\" modules store their patterns in "
            "pairs "
            "named by even numbers")},
    {"FLT8 with enough sample bytes, retuned in place", retuned_in_place(kStartrekker8), 0,
     retuned_run(summary(8, "FLT8", 2)),
     // Their grids hold no note: the list finds nothing to retune.
     reason("warning: the list changed nothing: in.mod is a copy of in.mod")},
    {"junk orders over a long file, retuned in place", retuned_in_place(kJunkOrders), 0,
     retuned_run(summary(4, "M.K.", 2)),
     // Their grids hold no note: the list finds nothing to retune.
     reason("warning: the list changed nothing: in.mod is a copy of in.mod")},
    {"missing list", list("none.ini", [](const ScratchDir&) {}), 4,
     kModulePrefix + kOrdersOpenFailed,
     reason("cannot open conversion orders list 'none.ini' (looked up as '{dir}/none.ini'): No "
            "such file or directory")},
    {"list is a directory",
     list("lists", [](const ScratchDir& dir) { fs::create_directory(dir / "lists"); }), 4,
     kModulePrefix + kOrdersOpenFailed,
     reason("cannot open conversion orders list 'lists' (looked up as '{dir}/lists'): Is a "
            "directory")},
    {"list is a device", list("../../../../../../../../dev/zero", [](const ScratchDir&) {}), 4,
     kModulePrefix + kOrdersOpenFailed,
     reason("cannot open conversion orders list '../../../../../../../../dev/zero' (looked up as "
            "'{dir}/../../../../../../../../dev/zero'): not a regular file")},
    {"empty list",
     list("empty.ini", [](const ScratchDir& dir) { dir.write("empty.ini", std::string()); }), 5,
     kModulePrefix + kOrdersInvalid,
     reason("empty.ini: section [SRCONV] is missing or has no keys")},
    {"binary garbage list",
     list("garbage.ini", [](const ScratchDir& dir) { dir.write("garbage.ini", garbage(100000)); }),
     5, kModulePrefix + kOrdersInvalid,
     reason_after_warnings("garbage.ini: section [SRCONV] is missing or has no keys")},
    {"list with a 1 MiB line",
     list("long.ini",
          [](const ScratchDir& dir) {
            dir.write("long.ini",
                      "[SRCONV]\n" + std::string(1 << 20, 'k') + "\n[CHCONV]\nactive=0\n");
          }),
     5,
     kModulePrefix + kOrdersInvalid,
     {"vandrel: warning: long.ini:2: line is not a section, key or comment: " +
      std::string(40, 'k') +
      "...\nvandrel: long.ini: section [SRCONV] is missing or has no keys\n"}},
    {"output in a missing directory", source(kModule, "missing/out.mod"), 6, kWriteFailRun,
     reason("cannot create 'missing/out.mod': No such file or directory")},
    {"output under /proc", source(kModule, "/proc/vandrel-out.mod"), 6, kWriteFailRun,
     reason_starting("cannot create '/proc/vandrel-out.mod': ")},
    {"empty output name", source(kModule, ""), 6, kWriteFailRun,
     reason("cannot create '': No such file or directory")},
    {"output is a directory", source(kModule, "."), 6, kWriteFailRun,
     reason("cannot open '.' for writing: Is a directory")},
    // The conversion runs to its end before the output's failure is told,
    // as when the output was opened after it.
    {"output in a missing directory after a conversion",
     source_and([](const ScratchDir& dir, ProcessOptions&, std::vector<std::string>& args) {
       dir.write("orders.ini", kSwapList);
       args[1] = "missing/out.mod";
     }),
     6, kSwapped + kWriteFailed,
     reason("cannot create 'missing/out.mod': No such file or directory")},
    // Reads that find the source shorter than it was when opened (strace
    // makes a read or copy return 0 bytes): the run ends there, the output
    // as it was. Read 1 is the header, read 2 the pattern data.
    {"source cut before its pattern data are read", swapped_with({"pread64:retval=0:when=2"}), 3,
     kModulePrefix + kOrdersLoaded + "System error!\n\n",
     reason("'in.mod' changed size while it was read: it ended after 1084 of its 33132 bytes"), 0,
     why_no_strace},
    {"source cut before the data after the patterns are copied",
     swapped_with({"copy_file_range:retval=0", "sendfile:retval=0", "pread64:retval=0:when=3"}), 3,
     kModulePrefix + kOrdersLoaded + "System error!\n\n",
     reason("'in.mod' changed size while it was read: it ended after 3132 of its 33132 bytes"), 0,
     why_no_strace},
    {"source unreadable after the patterns",
     swapped_with({"copy_file_range:error=EIO", "sendfile:error=EIO", "pread64:error=EIO:when=3"}),
     3, kModulePrefix + kOrdersLoaded + "System error!\n\n",
     reason("cannot read 'in.mod': Input/output error"), 0, why_no_strace},
    {"output to /dev/full", source(kModule, "/dev/full"), 6, kWriteFailRun,
     reason("cannot write '/dev/full': No space left on device")},
    // SIGPIPE is ignored, so the write fails with its status instead of
    // ending the run silently.
    {"output pipe whose reader has gone",
     source_and([](const ScratchDir&, ProcessOptions& options, std::vector<std::string>& args) {
       int ends[2];
       ASSERT_EQ(pipe(ends), 0);
       close(ends[0]);
       options.descriptor_3 = ends[1];
       args[1] = "/dev/fd/3";
     }),
     6, kWriteFailRun, reason("cannot write '/dev/fd/3': Broken pipe")},
    // SIGXFSZ is ignored, so a write past the limit fails with its status.
    {"write fails part-way over the source",
     source_and([](const ScratchDir&, ProcessOptions& options, std::vector<std::string>& args) {
       args[1] = "in.mod";
       options.file_size_limit = 8192;
     }),
     6, kWriteFailRun, reason("cannot write 'in.mod': File too large")},
    {"write fails part-way over an earlier output",
     source_and([](const ScratchDir&, ProcessOptions& options, std::vector<std::string>&) {
       options.file_size_limit = 8192;
     }),
     6, kWriteFailRun, reason("cannot write 'out.mod': File too large")},
    {"write fails part-way to a new file",
     source_and([](const ScratchDir&, ProcessOptions& options, std::vector<std::string>& args) {
       args[1] = "new.mod";
       options.file_size_limit = 8192;
     }),
     6, kWriteFailRun, reason("cannot write 'new.mod': File too large")},
    {"write fails part-way through a symbolic link",
     source_and([](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>& args) {
       fs::create_symlink("out.mod", dir / "link.mod");
       args[1] = "link.mod";
       options.file_size_limit = 8192;
     }),
     6, kWriteFailRun, reason("cannot write 'link.mod': File too large")},
    {"write fails part-way over a read-only output",
     source_and([](const ScratchDir& dir, ProcessOptions& options, std::vector<std::string>&) {
       fs::permissions(dir / "out.mod", fs::perms::owner_read | fs::perms::group_read,
                       fs::perm_options::replace);
       options.file_size_limit = 8192;
     }),
     6, kWriteFailRun, reason("cannot write 'out.mod': File too large")},
    // The temporary file's name does not grow with the target's, so a name
    // at the limit is still replaced through one, never written in place.
    {"write fails part-way over a 255-byte name", long_name_under_size_limit(kLongName), 6,
     kWriteFailRun, reason("cannot write '" + kLongName + "': File too large")},
    {"a loop of symbolic links",
     source_and([](const ScratchDir& dir, ProcessOptions&, std::vector<std::string>& args) {
       fs::create_symlink("loop.mod", dir / "loop.mod");
       args[1] = "loop.mod";
     }),
     6, kWriteFailRun,
     reason("cannot open 'loop.mod' for writing: Too many levels of symbolic links")},
    {"a dangling symbolic link",
     source_and([](const ScratchDir& dir, ProcessOptions&, std::vector<std::string>& args) {
       fs::create_symlink("nowhere/new.mod", dir / "dangling.mod");
       args[1] = "dangling.mod";
     }),
     6, kWriteFailRun, reason("not writing through the dangling symbolic link 'dangling.mod'")},
    // Root converting into a shared sticky directory where another user
    // planted a link: the kernel refuses to follow it.
    {"a link planted in a sticky world-writable directory",
     source_and([](const ScratchDir& dir, ProcessOptions&, std::vector<std::string>& args) {
       fs::create_directory(dir / "shared");
       fs::permissions(dir / "shared", fs::perms::all | fs::perms::sticky_bit);
       fs::create_symlink("../out.mod", dir / "shared/out.mod");
       give_to_other_user(dir / "shared/out.mod");
       args[1] = "shared/out.mod";
     }),
     6, kWriteFailRun, reason("cannot open 'shared/out.mod' for writing: Permission denied"), 0,
     why_links_unprotected},
    // The directory is not the user's to write, the file is: no temporary
    // file can be made, so the file is not touched at all.
    {"a writable file in a read-only directory",
     as_other_user([](const ScratchDir& dir) { fs::permissions(dir / "out.mod", fs::perms::all); }),
     6, kWriteFailRun, reason("cannot make a temporary file beside 'out.mod': Permission denied"),
     0, why_no_other_user},
    // The directory is the user's, so a rename would work; the file is
    // write-protected, and is therefore kept.
    {"a write-protected file that the user owns", as_other_user([](const ScratchDir& dir) {
       give_to_other_user(dir.path());
       give_to_other_user(dir / "out.mod");
       fs::permissions(dir / "out.mod",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                       fs::perm_options::replace);
     }),
     6, kWriteFailRun, kDenied, 0, why_no_other_user},
    {"a file of another owner in a directory the user owns",
     as_other_user([](const ScratchDir& dir) { give_to_other_user(dir.path()); }), 6, kWriteFailRun,
     kDenied, 0, why_no_other_user},
    // Signals at exact moments of the write: the log shows how far the run
    // got, and no copy of the module stays behind.
    {"SIGTERM while a temporary file is named before the rename",
     killed(interrupted_at(kRenames, "SIGTERM")),
     -1,
     kKilledInWrite,
     {""},
     SIGTERM,
     why_no_strace},
    {"SIGINT while a temporary file is named before the rename",
     killed(interrupted_at(kRenames, "SIGINT")),
     -1,
     kKilledInWrite,
     {""},
     SIGINT,
     why_no_strace},
    {"SIGHUP while a temporary file is named before the rename",
     killed(interrupted_at(kRenames, "SIGHUP")),
     -1,
     kKilledInWrite,
     {""},
     SIGHUP,
     why_no_strace},
    {"SIGTERM while the data are flushed",
     killed(interrupted_at("fsync", "SIGTERM")),
     -1,
     kKilledInWrite,
     {""},
     SIGTERM,
     why_no_strace},
    // The data go into a file without a name, so not even a signal that
    // cannot be caught leaves a copy behind.
    {"SIGKILL while the data are flushed",
     killed(interrupted_at("fsync", "SIGKILL")),
     -1,
     kKilledInWrite,
     {""},
     SIGKILL,
     [] {
       const std::string why = why_no_strace();
       return why.empty() ? why_no_unnamed_files() : why;
     }},
    // Where no unnamed file can be linked, a named one takes the data; a
    // signal while it is written removes it.
    {"SIGTERM while a named temporary file is flushed",
     killed({"strace", "-qq", "-o", "/dev/null", "-e", "trace=linkat,fsync", "-e",
             "inject=linkat:error=EPERM", "-e", "inject=fsync:error=EINTR:signal=SIGTERM:when=2"}),
     -1,
     kKilledInWrite,
     {""},
     SIGTERM,
     why_no_strace},
    // Descriptors 0, 1 and 2 are opened on /dev/null, so neither the source
    // nor the list nor the output can take their numbers.
    {"closed standard descriptors and a refused list",
     [](const ScratchDir& dir, ProcessOptions& options) {
       options.closed_descriptors = {0, 1, 2};
       return list("none.ini", [](const ScratchDir&) {})(dir, options);
     },
     4,
     "",
     {""},
     0,
     why_wrapped},
};

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, LeavesTheDirectoryAsItWas) {
  const FaultCase& c = GetParam();
  if (const std::string why = c.requires_(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  ProcessOptions options;
  const std::vector<std::string> args = c.prepare(dir, options);
  if (::testing::Test::HasFatalFailure()) return;
  const auto before = snapshot(dir.path());
  const ProcessResult run = run_vandrel(dir, args, options);
  if (options.descriptor_3) close(*options.descriptor_3);
  if (c.killed_by != 0) {
    EXPECT_EQ(run.term_signal, c.killed_by) << "exit code " << run.exit_code << ", " << run.err;
  } else {
    EXPECT_EQ(run.exit_code, c.status) << run.err;
  }
  EXPECT_EQ(run.out, c.out);
  std::string err = c.err.text;
  // A run that gets to its write with a list that converts nothing says
  // that the output is a copy of the source first.
  if (c.out.find(kWriting) != std::string::npos && args.size() == 3 &&
      read_file(dir / args[2]) ==
          tools::Bytes(kNoConversionList.begin(), kNoConversionList.end())) {
    if (c.err.match != ErrorText::Match::End) {
      err = "vandrel: warning: the list changed nothing: " +
            (args[1].empty() ? std::string("the output") : args[1]) + " is a copy of " + args[0] +
            "\n" + err;
    }
  }
  if (const std::size_t at = err.find("{dir}"); at != std::string::npos) {
    err.replace(at, 5, dir.path().string());
  }
  switch (c.err.match) {
    case ErrorText::Match::Exact:
      EXPECT_EQ(run.err, err);
      break;
    case ErrorText::Match::Start:
      EXPECT_EQ(run.err.substr(0, err.size()), err) << run.err;
      break;
    case ErrorText::Match::End:
      EXPECT_TRUE(run.err.size() >= err.size() && run.err.ends_with(err)) << run.err;
      break;
  }
  EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return description_test_name(info.param.what);
                         });

// A 16 MB list of keys, under address-space limits that may or may not hold
// what the reader makes of it: either the run converts, or it ends with
// status 3 and writes nothing; never an abort through an exception.
TEST(MemoryLimit, LargeListConvertsOrEndsWithStatus3) {
  const std::string kEarlier = "an earlier conversion";
  if (const std::string why = why_no_memory_limit(); !why.empty()) GTEST_SKIP() << why;
  std::string text = "[SRCONV]\nactive=0\n";
  text.reserve(17 << 20);
  for (int key = 0; key < (4 << 20); ++key) text.append("a=1\n");
  text += "[CHCONV]\nactive=0\n";
  for (const long limit : {200000000L, 64000000L}) {
    SCOPED_TRACE("address-space limit " + std::to_string(limit));
    ScratchDir dir;
    dir.write("in.mod", kModule);
    dir.write("big.ini", text);
    dir.write("out.mod", kEarlier);
    ProcessOptions options;
    options.address_space_limit = limit;
    const ProcessResult run =
        run_vandrel(dir, {"--quiet", "in.mod", "out.mod", "big.ini"}, options);
    if (run.exit_code == 0) {
      EXPECT_EQ(run.out, kModulePrefix + kOrdersLoaded + kWriteDone);
      EXPECT_EQ(read_file(dir / "out.mod"), kModule);
    } else {
      EXPECT_EQ(run.exit_code, 3) << run.err;
      EXPECT_EQ(run.out, kModulePrefix + "System error!\n\n");
      // One reason line, from whichever step ran out.
      EXPECT_EQ(run.err.rfind("vandrel: ", 0), 0u) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      EXPECT_EQ(read_file(dir / "out.mod"), tools::Bytes(kEarlier.begin(), kEarlier.end()));
      EXPECT_EQ(dir.entries(), (std::vector<std::string>{"big.ini", "in.mod", "out.mod"}));
    }
  }
}

}  // namespace
}  // namespace vandrel::testing

// The transcript's files, built with the generators the other suites use.
#include "transcript_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "generated_modules.h"
#include "neighbour_files.h"

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;
using tools::Bytes;
using tools::ModuleBuilder;

const std::string kChannelsOff = "[CHCONV]\nactive=0\n";
const std::string kRetuneHead = "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n";

// The layouts of modules/: 4, 6 and 8 channels by tag, 15 instruments
// without one, and 8 channels stored as pairs of 4-channel patterns.
struct LayoutModule {
  std::string name;
  Family family;
};

const std::vector<LayoutModule>& layout_modules() {
  static const std::vector<LayoutModule> modules = {{"mk", {"M.K.", 4}},
                                                    {"untagged", {"", 4}},
                                                    {"6chn", {"6CHN", 6}},
                                                    {"8chn", {"8CHN", 8}},
                                                    {"flt8", {"FLT8", 8, true}}};
  return modules;
}

Bytes layout_module(const Family& family) { return retunable_module(family, 2, 8); }

// A 15-instrument song of patterns 0 and 1 whose order table names
// patterns 2 and 3 past the song's end, with no room in the file for them.
Bytes hidden_pattern_module() {
  ModuleBuilder module = busy_module({"", 4}, 2, 8);
  module.order_entry(7, 3).order_entry(8, 2).patterns(2);
  return module.build();
}

// Notes where the players' limits catch the notes method: B-3 (period
// 113) and C-1 (856) of sample 1, C-1 of sample 2, and of sample 3 a
// period near C-2 and one halfway between C-2 and C#2, which libopenmpt
// and libxmp load as different notes.
Bytes player_limits_module() {
  ModuleBuilder module;
  module.song({0});
  module.cell(0, 0, 0, {1, 113}).cell(0, 1, 0, {1, 113}).cell(0, 2, 0, {1, 856});
  module.cell(0, 0, 1, {2, 856});
  module.cell(0, 4, 2, {3, 430}).cell(0, 5, 2, {3, 416});
  return with_samples(module, 3).build();
}

// Something wrong of most kinds the health report knows: a loop past its
// sample's end, notes of a record without data, a sample number above 31,
// periods off the table and outside 113..856, unplayed and duplicate
// patterns, a restart byte past the song, trailing bytes.
Bytes damaged_module() {
  ModuleBuilder module;
  module.tag("M.K.").title("damaged \"one\"\x7F").song({0, 2, 0, 3}).restart(9);
  module.sample(1, {"lead", Bytes(64, 0x20), 40, 0x0F, 48, 32});
  module.sample(2, {"b\xE9ss", Bytes(32, 0xE0), 64, 0x07, 0, 0});
  module.sample(5, {"", {}, 0, 0x0D, 0, 0});
  module.cell(0, 0, 0, {1, 428});
  module.cell(0, 1, 2, {0, 500});
  module.cell(0, 63, 1, {2, 100});
  module.cell(2, 5, 0, {1, 214});
  module.cell(2, 6, 3, {37, 300});
  module.cell(2, 7, 2, {5, 428});
  module.trailing(Bytes(10, 0xAA));
  return module.build();
}

// Each even channel takes its odd neighbour's place too: the odd source
// channels are dropped, the even ones used twice.
std::vector<int> dropping_map(int channels) {
  std::vector<int> map;
  for (int c = 0; c < channels; ++c) map.push_back(c - c % 2);
  return map;
}

Bytes head_of(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

Bytes random_bytes(std::size_t size) {
  Bytes bytes(size);
  std::uint32_t state = 2026;
  for (std::uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

std::string notes_method_list() {
  return "[SRCONV]\nactive=1\nmethod=notes\nmin_per=54\nmax_per=1814\nbase_freq=8363\n"
         "1=16726\n2=11000\n3=4181\n4=8000\n" +
         kChannelsOff;
}

// Lists with problems: each name says which.
void write_problem_lists(const ScratchDir& dir) {
  dir.write("lists/near-miss.ini",
            "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_frq=8363\n"
            "1=16726\n" +
                kChannelsOff);
  dir.write("lists/missing-key.ini",
            "[SRCONV]\nactive=1\nmax_per=1814\nbase_freq=8363\n1=16726\n" + kChannelsOff);
  dir.write("lists/out-of-range.ini", kRetuneHead + "1=60000\n" + kChannelsOff);
  dir.write(
      "lists/base-out-of-range.ini",
      "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=9500\n1=16726\n" + kChannelsOff);
  dir.write("lists/traps.ini",
            "[SRCONV]\nactive=true\n01=16726\n[CHCONV]\nactive=0\n[CHCNV]\n1=2\n");
  dir.write("lists/errors-and-warnings.ini",
            "; warnings first, then an error\n[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\n"
            "base_freq=8363\nbase_freq=8400\nmetod=notes\n1=16726\n32=8000\n[CHCONV]\n"
            "active=1\n1=2\n2=x\n[CHCNV]\n");
  dir.write("lists/missing-section.ini", "[SRCONV]\nactive=0\n");
  dir.write("lists/empty.ini", "");
  dir.write("lists/channel-beyond.ini", "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=5\n");
  dir.write("lists/bad-method.ini", kRetuneHead + "method=semitones\n1=16726\n" + kChannelsOff);
  dir.write("lists/bytes.ini",
            "[SRCONV]\nactive=0\n\xEF\xBB\xBFkey\t=\x01\r\n[CHCONV]\nactive=0\n");
}

// More stray keys than a run shows warnings for.
std::string many_notes_list() {
  std::string list = "[SRCONV]\nactive=0\n";
  for (int key = 1; key <= 25; ++key) list += "stray" + std::to_string(key) + "=1\n";
  return list + kChannelsOff;
}

void write_lists(const ScratchDir& dir) {
  dir.write("lists/octave.ini", rate_list(16726));
  dir.write("lists/clamp-high.ini", rate_list(3000));
  dir.write("lists/clamp-low.ini", rate_list(40000));
  dir.write("lists/notes.ini", notes_method_list());
  const std::string notes_head = kRetuneHead + "method=notes\n";
  dir.write("lists/notes-clamp.ini", notes_head + "1=3000\n2=40000\n3=16726\n" + kChannelsOff);
  // Finetune +2 for sample 1, B-0 for sample 2's C-1, an octave for sample 3.
  dir.write("lists/players-b3.ini", notes_head + "1=8500\n3=16726\n" + kChannelsOff);
  dir.write("lists/players-b0.ini", notes_head + "2=7893\n" + kChannelsOff);
  dir.write("lists/many-notes.ini", many_notes_list());
  for (const int channels : {4, 6, 8}) {
    const std::string count = std::to_string(channels);
    dir.write("lists/mix" + count + ".ini", remap_list(mixing_map(channels)));
    dir.write("lists/drop" + count + ".ini", remap_list(dropping_map(channels)));
  }
  write_problem_lists(dir);
}

void copy_examples(const ScratchDir& dir) {
  fs::create_directories(dir / "examples");
  fs::copy_file(fs::path(VANDREL_EXAMPLES_DIR) / "demo.mod", dir / "examples/demo.mod");
  for (const std::string& name : example_lists()) {
    fs::copy_file(fs::path(VANDREL_EXAMPLES_DIR) / name, dir / ("examples/" + name));
  }
}

// A tree with the names collections have (the Amiga's mod.NAME, upper
// case), a module that is cut short and a file that is no module.
void write_batch_tree(const ScratchDir& dir, const std::string& root) {
  fs::create_directories(dir / (root + "/a"));
  fs::create_directories(dir / (root + "/b/deep"));
  dir.write(root + "/a/one.mod", layout_module({"M.K.", 4}));
  fs::copy_file(dir / "examples/demo.mod", dir / (root + "/a/DEMO.MOD"));
  dir.write(root + "/b/mod.untagged", layout_module({"", 4}));
  dir.write(root + "/b/deep/eight.mod", layout_module({"8CHN", 8}));
  dir.write(root + "/b/short.mod", head_of(layout_module({"M.K.", 4}), 1500));
  fs::copy_file(dir / "modules/pt36.mod", dir / (root + "/a/container.mod"));
  fs::copy_file(dir / "modules/hidden.mod", dir / (root + "/b/hidden.mod"));
  dir.write(root + "/b/notes.txt", "not a module\n");
}

}  // namespace

std::vector<FixtureModule> fixture_modules() {
  std::vector<FixtureModule> modules;
  for (const LayoutModule& module : layout_modules()) {
    const std::string channels = std::to_string(module.family.channels);
    modules.push_back({"modules/" + module.name + ".mod", "lists/mix" + channels + ".ini",
                       "lists/drop" + channels + ".ini"});
  }
  for (const char* name : {"hidden", "pt36", "damaged", "truncated"}) {
    modules.push_back(
        {"modules/" + std::string(name) + ".mod", "lists/mix4.ini", "lists/drop4.ini"});
  }
  return modules;
}

std::vector<std::string> example_lists() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VANDREL_EXAMPLES_DIR)) {
    if (entry.path().extension() == ".ini") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> bad_files() {
  return {"bad/random.bin", "bad/short-patterns.mod", "bad/tiny.mod", "bad/zeros.bin"};
}

std::vector<std::string> neighbour_paths() {
  std::vector<std::string> paths;
  const std::size_t count = tools::neighbour_files().size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number = std::to_string(i + 1);
    paths.push_back("neighbours/" + std::string(number.size() < 2 ? "0" : "") + number + ".bin");
  }
  return paths;
}

void write_fixtures(const ScratchDir& dir) {
  copy_examples(dir);
  for (const char* folder : {"modules", "bad", "neighbours", "lists", "out", "reports"}) {
    fs::create_directories(dir / folder);
  }
  for (const LayoutModule& module : layout_modules()) {
    dir.write("modules/" + module.name + ".mod", layout_module(module.family));
  }
  dir.write("modules/hidden.mod", hidden_pattern_module());
  dir.write("modules/pt36.mod",
            tools::protracker36_file(layout_module({"M.K.", 4}), "a comment in the container"));
  dir.write("modules/damaged.mod", damaged_module());
  dir.write("modules/truncated.mod", head_of(read_file(dir / "examples/demo.mod"), 5000));

  dir.write("bad/random.bin", random_bytes(4000));
  dir.write("bad/short-patterns.mod", head_of(layout_module({"M.K.", 4}), 1500));
  dir.write("bad/tiny.mod", Bytes(10, 0));
  dir.write("bad/zeros.bin", Bytes(4000, 0));
  const std::vector<tools::NeighbourFile> neighbours = tools::neighbour_files();
  const std::vector<std::string> paths = neighbour_paths();
  for (std::size_t i = 0; i < neighbours.size(); ++i) dir.write(paths[i], neighbours[i].bytes);

  write_lists(dir);
  dir.write("modules/limits.mod", player_limits_module());
  for (const char* root : {"tree", "collection", "inplace", "nobackup"}) {
    write_batch_tree(dir, root);
  }
}

}  // namespace vandrel::testing

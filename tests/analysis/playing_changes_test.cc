// The warnings about what a conversion changes in how players play a module
// beyond its pitch, each on a built module that shows it and on one that
// does not: a list that changes nothing, damage the output carries, global
// effects that a remap reorders, and a tracker that libxmp and libopenmpt
// read otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_builder.h"
#include "vandrel/vandrel.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

const std::string kNothing = "[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n";
const std::string kOctaveUp =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n";

std::string remap(const std::string& keys) {
  return "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n" + keys;
}

// The texts of the conversion's warnings of `kind`.
std::vector<std::string> warnings_of(const Bytes& module, const std::string& list,
                                     std::string_view kind) {
  const Conversion result = convert(module, list, "list.ini");
  EXPECT_EQ(result.status, Status::kOk) << result.reason;
  std::vector<std::string> texts;
  for (const Warning& warning : result.warnings) {
    if (warning.kind == kind) texts.push_back(warning.text);
  }
  return texts;
}

ModuleBuilder song() {
  return ModuleBuilder()
      .song({0, 1})
      .cell(0, 0, 0, Note{1, 214, 0, 0})
      .cell(0, 27, 2, Note{0, 0, 0xF, 0x0F})
      .cell(0, 27, 3, Note{0, 0, 0xE, 0xEF})
      .sample(1, {"s", Bytes(2000, 0x10), 64, 0, 0, 2000});
}

struct Case {
  const char* what;
  Bytes module;
  std::string list;
  std::string kind;
  std::vector<std::string> expected;  // the warnings of the kind
};

std::vector<Case> cases() {
  const Bytes whole = song().build();
  Bytes cut = whole;
  cut.resize(cut.size() - 700);
  return {
      {"a list that does nothing",
       whole,
       kNothing,
       "unchanged_copy",
       {"the list changed nothing: the output is a copy of the source"}},
      {"a list that moves a note", whole, remap("1=2\n2=1\n"), "unchanged_copy", {}},
      {"sample data cut short",
       cut,
       remap("1=2\n2=1\n"),
       "carried_damage",
       {"the output carries the source's truncated_sample_data: sample 1: 1300 of its 2000 bytes "
        "are in the file; vandrel --info tells more of the source's health"}},
      {"sample data whole", whole, remap("1=2\n2=1\n"), "carried_damage", {}},
      {"speed and pattern delay exchanged",
       whole,
       remap("3=4\n4=3\n"),
       "global_effects_reordered",
       {"the remap puts global effects that share a row, which players apply in channel order, in "
        "another order: pattern 0, row 27 (F0F EEF becomes EEF F0F)"}},
      {"channels without global effects exchanged",
       whole,
       remap("1=2\n2=1\n"),
       "global_effects_reordered",
       {}},
      {"notes taken above period 108",
       whole,
       kOctaveUp,
       "tracker_changed",
       {"libxmp takes the output for a \"Scream Tracker M.K.\" module, the source for a "
        "\"Protracker M.K.\" one, and plays the two otherwise; min_per=108 and max_per=907 in "
        "[SRCONV] keep every retuned period within 108..907, where libxmp takes it for the "
        "source's",
        "libopenmpt takes the output for a Scream Tracker module, the source for a ProTracker "
        "module kept within ProTracker's limits, and plays the two otherwise"}},
      {"notes kept within 108..907",
       whole,
       "[SRCONV]\nactive=1\nmin_per=108\nmax_per=907\nbase_freq=8363\n1=12000\n[CHCONV]\nactive="
       "0\n",
       "tracker_changed",
       {}},
  };
}

TEST(PlayingChanges, EachWarningOnAModuleThatShowsItAndNotOnOneThatDoesNot) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(warnings_of(c.module, c.list, c.kind), c.expected);
  }
}

}  // namespace
}  // namespace vandrel

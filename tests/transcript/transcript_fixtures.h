// The files the behaviour transcript runs on: the bundled examples, modules
// of several layouts, damaged modules and files that are no modules, orders
// lists with and without problems, and folder trees for the batch mode.
#ifndef VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_FIXTURES_H_
#define VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_FIXTURES_H_

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace vandrel::testing {

// A generated module of modules/, and the lists of lists/ that remap its
// channels: one moves every channel, one drops some and uses others twice.
struct FixtureModule {
  std::string path;       // "modules/mk.mod"
  std::string mix_list;   // "lists/mix4.ini"
  std::string drop_list;  // "lists/drop4.ini"
};

// The modules of modules/, in the order the transcript runs them.
std::vector<FixtureModule> fixture_modules();

// The names of the bundled example lists, copied into examples/ with
// examples/demo.mod: "copy.ini" and the rest, sorted.
std::vector<std::string> example_lists();

// The files of bad/ (no modules, or cut too short for one) and of
// neighbours/ (one file of each neighbouring format), sorted.
std::vector<std::string> bad_files();
std::vector<std::string> neighbour_paths();

// Writes every fixture below `dir`: examples/, modules/ (those above and
// limits.mod), bad/, neighbours/, lists/, and the same folder tree as
// tree/ (which runs only read), collection/, inplace/ and nobackup/.
void write_fixtures(const ScratchDir& dir);

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_FIXTURES_H_

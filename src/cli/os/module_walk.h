// Finding the files that a run over many modules takes: the files named,
// and in the folders named the files that look like modules, recursively
// and without following links.
#ifndef VANDREL_CLI_OS_MODULE_WALK_H_
#define VANDREL_CLI_OS_MODULE_WALK_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/os/walk_system.h"
#include "pipeline/outcome.h"

namespace vandrel {

// Which files of a folder are taken.
enum class FileChoice {
  ModuleNames,  // those has_module_name accepts
  EveryFile,    // every regular file; detection refuses what is no module
};

// "*.mod" in any letter case, and the Amiga's "mod.*" in any letter case.
bool has_module_name(std::string_view name);

struct FoundFile {
  // The argument, then the path below it: how the file is opened and shown.
  std::string path;
  // Below the argument it came from; a file named itself has its own name.
  std::string relative;
  // path_key() of the path: one file reached by two paths has one key.
  std::string key;
  std::size_t argument = 0;  // which argument it came from
  // A folder that could not be read, or a file whose name cannot be held
  // (walk_system.h): its path and why (SourceOpenFailed).
  Outcome problem;
};

// The files of `argument`, the argument number `index`. A folder (links
// followed) is searched below, links not followed, for the regular files
// `choice` takes, sorted by path, byte by byte; temporary files of the
// output's pattern are never taken. Anything else is taken as it is,
// whatever it is, for loading to say what it is.
std::vector<FoundFile> files_of(const std::string& argument, std::size_t index, FileChoice choice);

// The files of every argument, sorted by path, byte by byte, with a file
// reached twice kept once, where it comes first.
std::vector<FoundFile> find_files(std::span<const std::string> arguments, FileChoice choice);

// True when the key `inner` is `outer` or lies below it.
bool key_within(std::string_view inner, std::string_view outer);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_MODULE_WALK_H_

// The plan: the walk, the paths of the outputs and backups, and the checks
// that keep results and modules apart.
#include "cli/batch/batch_plan.h"

#include <filesystem>
#include <map>
#include <set>

#include "cli/batch/batch_journal.h"
#include "cli/path_text.h"

namespace vandrel {
namespace {

// Both "out" and "out/" with "a.mod" give "out/a.mod". An empty folder would give "/a.mod", a path
// at the root, so callers handle that case first.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

Outcome refused(std::string reason) {
  return Outcome::failure(ExitStatus::InvalidParameterCount, std::move(reason));
}

// The output or backup folder must not be found again as modules.
Outcome check_folder_placement(const BatchOptions& options) {
  if (options.directory.empty()) return Outcome::success();
  const std::string folder = path_key(options.directory);
  for (const std::string& path : options.paths) {
    if (!leads_to_folder(path)) continue;
    // Keys are compared, not the paths as given, and a single PATH that holds the folder refuses
    // the whole batch.
    if (key_within(folder, path_key(path))) {
      return refused("the folder '" + options.directory + "' lies in '" + path +
                     "', where its files would be taken for modules; choose a folder outside it");
    }
  }
  return Outcome::success();
}

// No two modules go to one place in the folder, and no output replaces a
// module. A place's key is the folder's and the module's relative path,
// which holds no link, "." or "..".
Outcome check_destinations(const std::vector<BatchModule>& modules, const std::string& folder,
                           bool in_place) {
  if (folder.empty()) return Outcome::success();
  const std::string folder_key = path_key(folder);
  // Every module's key goes in before any place is checked, since an output may fall on a module
  // that comes later in the list. Modules with a problem count here too.
  std::set<std::string> module_keys;
  for (const BatchModule& module : modules) module_keys.insert(module.found.key);
  std::map<std::string, const BatchModule*> taken;
  for (const BatchModule& module : modules) {
    // plan_batch gives such a module neither output nor backup, so it has no place to compare.
    if (!module.found.problem.ok()) continue;
    const std::string& place = in_place ? module.backup : module.output;
    // With the folder key "/w/out" and the relative path "sub/a.mod" the place is
    // "/w/out/sub/a.mod".
    const std::string key = joined(folder_key, module.found.relative);
    if (module_keys.contains(key)) {
      return refused("'" + place + "', where '" + module.found.path +
                     "' would go, is itself a module of the run");
    }
    // try_emplace keeps the first module at a key, so `other` names it in the message. Two modules
    // from different PATHs that both have the relative path "a.mod" meet here.
    const auto [other, is_new] = taken.try_emplace(key, &module);
    if (!is_new) {
      return refused("'" + other->second->found.path + "' and '" + module.found.path +
                     "' would both go to '" + place +
                     "'; name the folders that hold them instead, so that their paths differ");
    }
  }
  return Outcome::success();
}

}  // namespace

// The folder's placement is checked before the walk, the destinations after it. Modules are
// appended to `plan` and stay there when the last check fails, so pass an empty plan and use it
// only on success.
Outcome plan_batch(const BatchOptions& options, BatchPlan* plan) {
  if (Outcome placed = check_folder_placement(options); !placed.ok()) return placed;
  const bool in_place = options.target != BatchOptions::Target::OutputDir;
  plan->journal = options.directory.empty() ? std::string(kJournalName)
                                            : joined(options.directory, std::string(kJournalName));
  std::set<std::string> own_files = {path_key(plan->journal)};
  // A repair has no orders list and its `orders` is empty, so there is no key to add.
  if (!options.repair) own_files.insert(path_key(options.orders));
  if (options.report) own_files.insert(path_key(*options.report));
  const FileChoice choice = options.all_files ? FileChoice::EveryFile : FileChoice::ModuleNames;
  std::vector<FoundFile> files = find_files(options.paths, choice);
  std::set<std::string> beside;  // the keys of the modules' own lists
  if (options.list_beside) {
    // This needs a pass of its own: the main loop must know every list before it decides whether a
    // found file such as "a.mod.ini" is a module or the list of "a.mod".
    for (const FoundFile& found : files) {
      // With an error code the test does not throw; a path that can't be examined counts as having
      // no list.
      std::error_code error;
      if (found.problem.ok() &&
          std::filesystem::is_regular_file(path_from_text(found.path + ".ini"), error)) {
        beside.insert(found.key + ".ini");
      }
    }
  }
  for (FoundFile& found : files) {
    // A file with a problem is never dropped here; it stays in the plan with empty paths, so that
    // its problem can still be reported.
    if (found.problem.ok() && (own_files.contains(found.key) || beside.contains(found.key))) {
      continue;
    }
    BatchModule module;
    if (found.problem.ok()) {
      const std::string mirrored =
          options.directory.empty() ? std::string() : joined(options.directory, found.relative);
      module.output = in_place ? found.path : mirrored;
      if (options.target == BatchOptions::Target::InPlaceBackup) module.backup = mirrored;
      if (beside.contains(found.key + ".ini")) module.own_list = found.path + ".ini";
    }
    // The move comes last because the lines above still read the path and key of `found`.
    module.found = std::move(found);
    plan->modules.push_back(std::move(module));
  }
  return check_destinations(plan->modules, options.directory, in_place);
}

}  // namespace vandrel

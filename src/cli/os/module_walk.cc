// The walk: one listing per folder (walk_system.h), the entry types as the
// folder reports them, no link followed below the arguments.
#include "cli/os/module_walk.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "cli/os/failure_reason.h"
#include "cli/os/temporary_name.h"

namespace vandrel {
namespace {

// `prefix` must be given in lower case, since only `text` is folded, and only its ASCII letters:
// "MOD.intro" matches "mod.", but no text would match "MOD.".
bool starts_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// An empty `folder` adds no separator, so names directly below an argument get a relative path
// without a leading slash. A folder that ends in a separator, such as "/", gets no second one.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return is_path_separator(folder.back()) ? folder + name : folder + "/" + name;
}

// One walk below one argument: every level of the recursion appends to the caller's vector through
// `found`, in listing order, which files_of() then sorts.
struct Walk {
  FileChoice choice;
  std::size_t argument;
  std::vector<FoundFile>* found;

  // A folder that could not be read, or a file that cannot be named: its
  // path and why.
  void refused(const std::string& path, std::string reason) const {
    FoundFile entry;
    entry.path = path;
    entry.argument = argument;
    entry.key = path_key(path);
    entry.problem = Outcome::failure(ExitStatus::SourceOpenFailed, std::move(reason));
    found->push_back(std::move(entry));
  }

  // Searches the folder at `path`, `relative` below the argument, whose
  // key is `key`.
  void folder(const std::string& path, const std::string& relative, const std::string& key) const {
    std::vector<FolderEntry> entries;
    const std::string why = read_folder(path, &entries);
    // Entries are taken before `why` is looked at, so whatever a failed listing did deliver is
    // kept beside the folder's own failure.
    for (const FolderEntry& entry : entries) {
      const std::string& name = entry.name;
      if (entry.kind == EntryKind::Folder) {
        folder(joined(path, name), joined(relative, name), joined(key, name));
      } else if (entry.kind == EntryKind::RegularFile && !is_temporary_name(name) &&
                 (choice == FileChoice::EveryFile || has_module_name(name))) {
        found->push_back({joined(path, name), joined(relative, name), joined(key, name), argument,
                          Outcome::success()});
      } else if (entry.kind == EntryKind::Unnamable) {
        refused(joined(path, name),
                in_quotes(joined(path, name)) +
                    ": the name is not valid Unicode text (an unpaired surrogate), so the file "
                    "cannot be opened by it");
      }
    }
    if (!why.empty()) refused(path, "cannot read the folder " + in_quotes(path) + ": " + why);
  }
};

}  // namespace

bool has_module_name(std::string_view name) {
  // More than four characters are needed, so a bare ".mod" or "mod." is no module name, and the
  // subtraction cannot wrap around.
  if (name.size() > 4) {
    const std::string_view end = name.substr(name.size() - 4);
    if (starts_without_case(end, ".mod")) return true;
  }
  return name.size() > 4 && starts_without_case(name, "mod.");
}

bool key_within(std::string_view inner, std::string_view outer) {
  if (!inner.starts_with(outer)) return false;
  // The character after the prefix must be a separator: "/a/bc" is not within "/a/b", while
  // "/a/b/c" is. The root already ends in its separator, hence its own case; equal sizes are
  // settled first, so the index stays in range.
  return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

namespace {

void sort_by_path(std::vector<FoundFile>& files) {
  // Stable, so that equal paths stay in argument order.
  std::stable_sort(files.begin(), files.end(),
                   [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
}

}  // namespace

std::vector<FoundFile> files_of(const std::string& argument, std::size_t index, FileChoice choice) {
  std::vector<FoundFile> found;
  if (leads_to_folder(argument)) {
    // The key is computed once here and extended name by name, which holds because no link is
    // followed below the argument.
    Walk{choice, index, &found}.folder(argument, "", path_key(argument));
    sort_by_path(found);
    return found;
  }
  const std::string name = entry_name(argument);
  found.push_back(
      {argument, name.empty() ? argument : name, path_key(argument), index, Outcome::success()});
  return found;
}

std::vector<FoundFile> find_files(std::span<const std::string> arguments, FileChoice choice) {
  std::vector<FoundFile> found;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::vector<FoundFile> files = files_of(arguments[i], i, choice);
    found.insert(found.end(), std::make_move_iterator(files.begin()),
                 std::make_move_iterator(files.end()));
  }
  sort_by_path(found);
  std::set<std::string> seen;
  // Needs the sorted order: given "a.mod" and "./a.mod" with one key, "./a.mod" sorts first and
  // stays. Entries with a problem are neither dropped nor recorded as seen.
  std::erase_if(found, [&](const FoundFile& file) {
    return file.problem.ok() && !seen.insert(file.key).second;
  });
  return found;
}

}  // namespace vandrel

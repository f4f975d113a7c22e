// The walk, with std::filesystem: one directory_iterator per folder, the
// entry types as the directory reports them, no link followed below the
// arguments.
#include "cli/os/module_walk.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <set>
#include <system_error>

#include "cli/os/failure_reason.h"
#include "cli/os/temporary_name.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Turns arguments into a flat list of FoundFile entries. files_of handles one argument, giving a
// folder to Walk, which recurses and appends to one shared vector; find_files joins these lists,
// sorts the whole and drops repeats by key. A folder's key is resolved once, by path_key, and then
// only extended with entry names on the way down, which holds because links below it are not
// followed. Unreadable folders travel in the same list, marked by their problem.
bool starts_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    // Only `text` is lowered, so `prefix` has to be given in lower case.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// An empty `folder` gives the bare name, so relative paths at the top level get no leading slash.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

struct Walk {
  FileChoice choice;
  std::size_t argument;
  std::vector<FoundFile>* found;

  void unreadable(const std::string& path, const std::error_code& error) const {
    FoundFile entry;
    entry.path = path;
    entry.argument = argument;
    entry.key = path_key(path);
    entry.problem =
        Outcome::failure(ExitStatus::SourceOpenFailed,
                         "cannot read the folder " + in_quotes(path) + ": " + error.message());
    found->push_back(std::move(entry));
  }

  // Searches the folder at `path`, `relative` below the argument, whose
  // key is `key`.
  void folder(const std::string& path, const std::string& relative, const std::string& key) const {
    std::error_code error;
    fs::directory_iterator entries(path, error);
    if (error) return unreadable(path, error);
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
      const std::string name = entries->path().filename().string();
      std::error_code gone;  // an entry removed meanwhile is passed over
      // A link reports its own type here, which matches neither branch below, so a link back to a
      // parent folder cannot make the recursion endless.
      const fs::file_type type = entries->symlink_status(gone).type();
      if (type == fs::file_type::directory) {
        folder(joined(path, name), joined(relative, name), joined(key, name));
      } else if (type == fs::file_type::regular && !is_temporary_name(name) &&
                 (choice == FileChoice::EveryFile || has_module_name(name))) {
        found->push_back({joined(path, name), joined(relative, name), joined(key, name), argument,
                          Outcome::success()});
      }
    }
    // A failed increment leaves the iterator at the end, so the loop stops and the files already
    // found stay beside this entry.
    if (error) unreadable(path, error);
  }
};

}  // namespace

bool has_module_name(std::string_view name) {
  // More than four characters means that a bare ".mod" or "mod." is refused, while "a.mod" passes.
  if (name.size() > 4) {
    const std::string_view end = name.substr(name.size() - 4);
    if (starts_without_case(end, ".mod")) return true;
  }
  return name.size() > 4 && starts_without_case(name, "mod.");
}

std::string path_key(const std::string& path) {
  std::error_code error;
  fs::path key = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) key = fs::absolute(path, error).lexically_normal();
  std::string text = key.string();
  // A folder's key has no slash at its end, whichever way it was named.
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text;
}

bool key_within(std::string_view inner, std::string_view outer) {
  if (!inner.starts_with(outer)) return false;
  // "/a/b" lies within "/a", but "/ab" does not, as the character after the prefix is no slash.
  // The root already ends in one, hence its own case.
  return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

namespace {

void sort_by_path(std::vector<FoundFile>& files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
}

}  // namespace

std::vector<FoundFile> files_of(const std::string& argument, std::size_t index, FileChoice choice) {
  std::vector<FoundFile> found;
  std::error_code error;
  if (fs::is_directory(argument, error)) {
    Walk{choice, index, &found}.folder(argument, "", path_key(argument));
    sort_by_path(found);
    return found;
  }
  const std::string name = fs::path(argument).filename().string();
  // A path ending in a slash has an empty filename, so the argument itself stands in.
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
  // Sorted before the removal, because the first entry seen with a key is the one kept.
  sort_by_path(found);
  std::set<std::string> seen;
  std::erase_if(found, [&](const FoundFile& file) {
    // Problem entries skip the insertion, so they are kept and claim no key.
    return file.problem.ok() && !seen.insert(file.key).second;
  });
  return found;
}

}  // namespace vandrel

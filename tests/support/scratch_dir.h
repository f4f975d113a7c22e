// A fresh temporary directory per test, removed with everything in it.
#ifndef VANDREL_TESTS_SCRATCH_DIR_H_
#define VANDREL_TESTS_SCRATCH_DIR_H_

#include <filesystem>
#include <string>
#include <vector>

#include "module_builder.h"

namespace vandrel::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` (UTF-8, as the program takes names) below the directory.
  std::filesystem::path operator/(const std::string& name) const;

  // Writes `bytes` (or `text`) to `name` below the directory; returns its path.
  std::filesystem::path write(const std::string& name, const tools::Bytes& bytes) const;
  std::filesystem::path write(const std::string& name, const std::string& text) const;
  // The names of the entries in the directory, in UTF-8, sorted.
  std::vector<std::string> entries() const;

  // A folder beside the directory, removed with it, for the runs made in
  // it to keep the user's state in (XDG_STATE_HOME) instead of the home's;
  // it need not exist.
  std::filesystem::path state_home() const;

 private:
  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
tools::Bytes read_file(const std::filesystem::path& path);

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_SCRATCH_DIR_H_

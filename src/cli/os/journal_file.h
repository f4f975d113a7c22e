// The file a batch keeps its journal in: read whole when opened, locked so
// that one run at a time uses it, and appended to one whole line per write.
#ifndef VANDREL_CLI_OS_JOURNAL_FILE_H_
#define VANDREL_CLI_OS_JOURNAL_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/os/unique_fd.h"
#include "pipeline/outcome.h"

namespace vandrel {

class JournalFile {
 public:
  enum class Access {
    Read,    // what it holds, if it exists; nothing is created or written
    Append,  // created when missing, then appended to
  };

  // Opens `path` and reads it whole into *text (empty when it does not
  // exist). Fails with OutputCreateFailed and a reason naming `path` when it
  // cannot be opened, read or created, or another run holds it.
  static Outcome open(const std::string& path, Access access, std::optional<JournalFile>* out,
                      std::string* text);

  // REQUIRES: opened for Append; `line` ends in a line feed
  // Appends `line` in one write, so that lines of several threads never
  // mix, then, when `flush`, flushes the file to the disk. May be called
  // from several threads at once.
  Outcome append(std::string_view line, bool flush);

  const std::string& path() const { return path_; }

 private:
  JournalFile(UniqueFd file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

  UniqueFd file_;  // not held when a Read found no file
  std::string path_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_JOURNAL_FILE_H_

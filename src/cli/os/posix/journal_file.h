// The file a batch keeps its journal in: read whole when opened, locked so
// that one run at a time uses it, and appended to one whole line per write.
#ifndef VANDREL_CLI_OS_POSIX_JOURNAL_FILE_H_
#define VANDREL_CLI_OS_POSIX_JOURNAL_FILE_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/os/posix/unique_fd.h"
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
  // mix, then, when `flush`, returns once the file is on the disk up to
  // that line. May be called from several threads at once: one flush then
  // serves every line written before it started.
  Outcome append(std::string_view line, bool flush);

  const std::string& path() const { return path_; }

 private:
  // The lines written and flushed so far, shared by the threads.
  struct Flushes {
    std::mutex mutex;
    std::condition_variable done;
    std::uint64_t written = 0;
    std::uint64_t flushed = 0;
    bool flushing = false;
  };

  JournalFile(UniqueFd file, std::string path)
      : file_(std::move(file)), path_(std::move(path)), flushes_(std::make_unique<Flushes>()) {}

  // REQUIRES: `lock` holds flushes_->mutex
  // Waits until the lines up to `line` are on the disk, flushing them when
  // no other thread is.
  Outcome flush_through(std::uint64_t line, std::unique_lock<std::mutex>& lock);

  UniqueFd file_;  // not held when a Read found no file
  std::string path_;
  std::unique_ptr<Flushes> flushes_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_JOURNAL_FILE_H_

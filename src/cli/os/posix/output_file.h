// The output of a streamed conversion on POSIX systems: opened before its
// content is known, then written in parts, with write_output's
// guarantees.
#ifndef VANDREL_CLI_OS_POSIX_OUTPUT_FILE_H_
#define VANDREL_CLI_OS_POSIX_OUTPUT_FILE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cli/os/posix/output_target.h"
#include "cli/os/posix/unique_fd.h"
#include "cli/os/safe_write.h"
#include "pipeline/outcome.h"

namespace vandrel {

class TemporaryName;

// The output of write_output, opened before its content is known and
// filled in order, with the same guarantees: a regular file or a new name is
// filled through fd(), a new file beside it, which commit() puts in place;
// anything else is written by write_direct() whole, so that nothing reaches
// it before the run has the whole content. Dropped before commit (or
// write_direct), it leaves the target as it was and no temporary file.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the target at `path` and, unless direct(), makes the new file;
  // fails as write_output does. `notice`, when given, is told the path of
  // each named temporary file before it is made.
  Outcome open(const std::string& path, bool standard_output_free,
               const TemporaryNotice* notice = nullptr);

  // REQUIRES: open succeeded
  // True when the target is written in place, by write_direct: a pipe,
  // terminal, device or nameless file, or standard output.
  bool direct() const { return standard_output_ || target_.kind == OutputTarget::Kind::Stream; }

  // REQUIRES: open succeeded, !direct()
  // The new file, open for writing at the end of what it holds.
  int fd() const { return file_.get(); }

  // REQUIRES: open succeeded, !direct()
  // Appends `bytes` to the new file.
  Outcome write(std::span<const std::byte> bytes);

  // The failure of a write to fd() with errno `error`, naming the output.
  Outcome write_failure(int error) const;

  // REQUIRES: open succeeded, !direct(), the new file holds the whole content
  // Gives it its attributes, flushes a replacement, and renames it over the
  // target; a new output's unnamed file takes the target's name itself,
  // unless a notice is told of each temporary name.
  Outcome commit();

  // commit() in steps, for a caller that flushes many new files at once
  // (flush_group.h). stage() gives the new file its attributes and its
  // temporary name and flushes nothing; flush_new_file() flushes it;
  // place() renames it over the target, leaving it open (new_file()), and
  // the replaced file too, until the OutputFile goes.
  // REQUIRES: stage: as for commit(); the others: stage() succeeded
  Outcome stage();
  Outcome flush_new_file() const;
  Outcome place();

  // REQUIRES: stage() succeeded
  // The new file, open; and the folder its name is in (an O_PATH
  // descriptor, for *at calls and fstat).
  int new_file() const { return file_.get(); }
  int folder() const { return target_.directory.get(); }

  // REQUIRES: open succeeded, direct()
  // Writes the whole content to the target and closes it.
  Outcome write_direct(std::span<const std::byte> bytes);

 private:
  // Makes the named new file, where no unnamed one can be had or named.
  Outcome make_named_file();
  // Gives a new output's unnamed file the target's name, where that name is
  // still free and no notice is told of temporary names; false, nothing
  // changed, where it is not.
  bool link_as_new();
  // Gives the new file its attributes, flushed when `flush`, and its name.
  Outcome settle_and_name(bool flush);
  // Renames the named new file over the target.
  Outcome rename_over();
  // Takes standard output as the target, where it is free.
  Outcome through_standard_output(bool standard_output_free);

  std::string path_;
  const TemporaryNotice* notice_ = nullptr;
  OutputTarget target_;
  std::unique_ptr<TemporaryName> temporary_;  // the new file's name, once it has one
  UniqueFd file_;
  bool unnamed_ = false;          // file_ has no name yet (O_TMPFILE)
  bool standard_output_ = false;  // written through descriptor 1
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_OUTPUT_FILE_H_

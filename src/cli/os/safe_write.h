// Writing the converted image to the output path without ever losing or
// exposing the file that was there before.
#ifndef VANDREL_CLI_OS_SAFE_WRITE_H_
#define VANDREL_CLI_OS_SAFE_WRITE_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "pipeline/outcome.h"
#include "module/module_image.h"

namespace vandrel {

// Writes `content` to `path`,
// resolved by the kernel (see output_target.h).
// - A regular file, or a path where nothing exists yet, is only ever
//   replaced through a new file in the same directory, renamed over the
//   name once complete. The new file has no name while it is written where
//   the file system allows (O_TMPFILE), else it is ".vandrel-" and six
//   letters or digits, mode 0600, removed on failure and on SIGINT, SIGTERM
//   and SIGHUP. A replaced file's new content is flushed to the disk before
//   the rename, and it keeps the old one's permission bits, its owner and
//   group where the caller may set them, and its extended attributes (POSIX
//   ACLs among them) where the file system takes them. A new file gets the
//   mode a plain creation would. Other hard links keep the old content.
// - Anything else (a pipe, terminal, device, or a descriptor of a deleted
//   file) is written directly through the descriptor that was opened.
// - "-", or a path that opens the very file descriptor 1 holds, is written
//   through descriptor 1, when `standard_output_free` says that the run's
//   lines go elsewhere; else it is refused, so that the module and the
//   lines never mix. A terminal there is refused too.
// Fails with OutputCreateFailed and a reason naming `path` as given; a file
// that was there then stays as it was and no temporary file remains.
Outcome write_output(const std::string& path, std::span<const std::byte> content,
                     bool standard_output_free);

}  // namespace vandrel

#ifndef _WIN32
// The POSIX side: the write in parts that a streamed conversion makes.
#include "cli/os/safe_write_target.h"
#include "cli/os/posix/unique_fd.h"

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
  // fails as write_output does.
  Outcome open(const std::string& path, bool standard_output_free);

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
  // target.
  Outcome commit();

  // REQUIRES: open succeeded, direct()
  // Writes the whole content to the target and closes it.
  Outcome write_direct(std::span<const std::byte> bytes);

 private:
  // Makes the named new file, where no unnamed one can be had or named.
  Outcome make_named_file();
  // Takes standard output as the target, where it is free.
  Outcome through_standard_output(bool standard_output_free);

  std::string path_;
  OutputTarget target_;
  std::unique_ptr<TemporaryName> temporary_;  // the new file's name, once it has one
  UniqueFd file_;
  bool unnamed_ = false;          // file_ has no name yet (O_TMPFILE)
  bool standard_output_ = false;  // written through descriptor 1
};

}  // namespace vandrel
#endif

#endif  // VANDREL_CLI_OS_SAFE_WRITE_H_

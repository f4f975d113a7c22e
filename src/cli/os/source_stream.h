// A source module file read in parts, and the output its conversion goes
// to (pipeline/module_stream.h): the head and the grid are read by offset,
// everything after the grid is copied by the kernel from the source to the
// output's new file, and the output is opened at the first part handed on.
#ifndef VANDREL_CLI_OS_SOURCE_STREAM_H_
#define VANDREL_CLI_OS_SOURCE_STREAM_H_

#include <memory>
#include <optional>
#include <string>

#include "module/module_image.h"
#include "pipeline/module_stream.h"

namespace vandrel {

class SourceStream : public ModuleStream {
 public:
  // REQUIRES: *image and *stream are empty; `source_path` outlives *stream
  // Loads the source module. A regular file with a size (not "-", standard
  // input) is opened as load_source_image opens it, to be streamed: its
  // size from the file system, its first kStreamHeadBytes bytes (all of a
  // shorter file) read into *image, and *stream set to read the rest and
  // hand the conversion on to `output_path` (empty for a run that writes
  // nothing), written as write_output writes it with
  // `standard_output_free`. Every read, and the copy of the rest, is
  // followed by a look at the file: one that changed since it was opened
  // (its size, its times of change, its identity) fails the read. Anything
  // else is loaded whole into *image as load_source_image loads it, with
  // its reasons, and leaves *stream empty: a file that cannot be opened, a
  // directory, a pipe, a device, a file that reports no size, and on
  // Windows every source so far; what was opened is not opened again.
  // Fails with SystemError when the head cannot be read or the file
  // changes meanwhile.
  static Outcome open(const std::string& source_path, std::string output_path,
                      bool standard_output_free, std::optional<ModuleImage>* image,
                      std::unique_ptr<SourceStream>* stream);

  // REQUIRES: the whole module was handed on (the run streamed)
  // Reports the output's first failure, or completes it: a new file put in
  // place with every guarantee of write_output, or the content written to a
  // pipe, a device or standard output.
  virtual Outcome finish_output() = 0;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SOURCE_STREAM_H_

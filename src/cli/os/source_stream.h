// A source module on disk read in parts, and the output its conversion goes
// to (pipeline/module_stream.h): the head and the grid are read by offset,
// everything after the grid is copied by the kernel from the source to the
// output's new file, and the output is opened at the first part handed on.
#ifndef VANDREL_CLI_OS_SOURCE_STREAM_H_
#define VANDREL_CLI_OS_SOURCE_STREAM_H_

#include <optional>
#include <string>
#include <utility>

#include "cli/os/safe_write.h"
#include "cli/os/unique_fd.h"
#include "module/module_image.h"
#include "pipeline/console.h"
#include "pipeline/module_stream.h"

namespace vandrel {

class SourceStream final : public ModuleStream {
 public:
  // REQUIRES: source_path outlives the stream
  // `output_path` names where write and pass_rest put the module, written as
  // write_output_image writes it with `standard_output_free`; empty for a
  // run that writes nothing.
  SourceStream(const std::string& source_path, std::string output_path, bool standard_output_free)
      : source_path_(source_path),
        output_path_(std::move(output_path)),
        standard_output_free_(standard_output_free) {}

  // REQUIRES: *head is empty
  // Opens a regular file (not "-", standard input) as load_source_image
  // does and keeps it open: its size is taken from fstat and its first
  // kStreamHeadBytes bytes (all of a shorter file) are read into *head.
  // Anything else (a file that cannot be opened, a directory, a pipe, a
  // device) is not opened and is left to load_source_image, which loads it
  // whole with its reasons. Fails with SystemError when the head cannot be
  // read.
  Outcome open(std::optional<ModuleImage>* head);

  // True after open() kept a regular file open.
  bool is_open() const { return source_.held(); }

  std::size_t size() const override { return size_; }
  Outcome read(std::size_t offset, std::span<std::uint8_t> bytes) override;
  Outcome write(std::span<const std::uint8_t> bytes) override;
  Outcome pass_rest(std::size_t offset) override;

  // REQUIRES: the whole module was handed on (the run streamed)
  // Prints "Writting output file ... " and reports the output's first
  // failure, or completes it: a new file put in place with every guarantee
  // of write_output_image, or the content written to a pipe or device.
  Outcome finish_output(Console& console);

 private:
  // The output's first failure from now on; what follows is not written.
  void fail_output(Outcome failure);
  // Opens the output at the first part handed on; fails only for want of
  // memory for a direct output's content.
  Outcome open_output();
  // The source ended after `end` bytes, or fstat finds `end` bytes now.
  Outcome ended_early(std::size_t end) const;
  Outcome changed_size(std::size_t now) const;

  const std::string& source_path_;
  const std::string output_path_;
  const bool standard_output_free_;
  UniqueFd source_;
  std::size_t size_ = 0;
  std::optional<OutputFile> output_;
  // What a direct output (a pipe, terminal or device) gets, in memory until
  // the run has all of it; how much of it is filled.
  std::optional<ModuleImage> direct_content_;
  std::size_t direct_filled_ = 0;
  std::optional<Outcome> output_failure_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SOURCE_STREAM_H_

// The source read by offset and checked for changes after every read, the
// output filled in order, and a failure of the output kept for the end of
// the run while the source is still read to its end.
#include "cli/os/source_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/kernel_copy.h"
#include "cli/os/posix/opened_source.h"
#include "cli/os/posix/output_file.h"
#include "cli/os/posix/source_stamp.h"
#include "cli/os/source_file.h"
#include "cli/os/source_reading.h"
#include "cli/os/standard_output.h"
#include "cli/os/posix/unique_fd.h"
#include "module/module_header.h"

namespace vandrel {
namespace {

class FileStream final : public SourceStream {
 public:
  FileStream(const std::string& source_path, std::string output_path, bool standard_output_free)
      : source_path_(source_path),
        output_path_(std::move(output_path)),
        standard_output_free_(standard_output_free) {}

  // REQUIRES: *head is empty; `source_path` outlives the stream; `look` is
  // SourceStamp::look_at(source) of a regular file with a size
  // Stamps the source from `look` and reads its head (see
  // SourceStream::open).
  Outcome open(UniqueFd source, const SourceStamp::Look& look, std::optional<ModuleImage>* head);

  std::size_t size() const override { return size_; }
  Outcome read(std::size_t offset, std::span<std::uint8_t> bytes) override;
  Outcome write(std::span<const std::uint8_t> bytes) override;
  Outcome pass_rest(std::size_t offset) override;

  Outcome finish_output() override;

 private:
  // The output's first failure from now on; what follows is not written.
  void fail_output(Outcome failure);
  // Opens the output at the first part handed on; fails only for want of
  // memory for a direct output's content.
  Outcome open_output();
  // The source ended after `end` bytes.
  Outcome ended_early(std::size_t end) const;

  const std::string& source_path_;
  const std::string output_path_;
  const bool standard_output_free_;
  UniqueFd source_;
  SourceStamp stamp_;  // taken before the first read
  std::size_t size_ = 0;
  std::optional<OutputFile> output_;
  // What a direct output (a pipe, terminal or device) gets, in memory until
  // the run has all of it; how much of it is filled.
  std::optional<ModuleImage> direct_content_;
  std::size_t direct_filled_ = 0;
  std::optional<Outcome> output_failure_;
};

}  // namespace

Outcome FileStream::open(UniqueFd source, const SourceStamp::Look& look,
                         std::optional<ModuleImage>* head) {
  source_ = std::move(source);
  if (Outcome stamped = SourceStamp::take(source_.get(), source_path_, look, &stamp_);
      !stamped.ok()) {
    return stamped;
  }
  size_ = stamp_.size();
  ModuleImage bytes;
  const std::size_t held = std::min(size_, kStreamHeadBytes);
  if (!ModuleImage::allocate_head(held, size_, &bytes)) return no_memory_for(source_path_, held);
  *head = std::move(bytes);
  return read(0, (*head)->all());
}

Outcome FileStream::ended_early(std::size_t end) const {
  return Outcome::failure(ExitStatus::SystemError,
                          in_quotes(source_path_) +
                              " changed size while it was read: it ended after " +
                              std::to_string(end) + " of its " + std::to_string(size_) + " bytes");
}

Outcome FileStream::read(std::size_t offset, std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got =
        pread(source_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      return system_failure(ExitStatus::SystemError, "cannot read " + in_quotes(source_path_),
                            errno);
    if (got == 0) return ended_early(offset);
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::size_t>(got);
  }
  return stamp_.check(source_.get(), source_path_);
}

void FileStream::fail_output(Outcome failure) {
  if (!output_failure_) output_failure_ = std::move(failure);
}

Outcome FileStream::open_output() {
  output_.emplace();
  if (Outcome opened = output_->open(output_path_, standard_output_free_); !opened.ok()) {
    fail_output(std::move(opened));
    return Outcome::success();
  }
  if (!output_->direct()) return Outcome::success();
  // A pipe, terminal or device gets nothing before the whole module was
  // read, as when it was loaded whole.
  ModuleImage content;
  if (!ModuleImage::allocate(size_, &content)) return no_memory_for(source_path_, size_);
  direct_content_ = std::move(content);
  return Outcome::success();
}

Outcome FileStream::write(std::span<const std::uint8_t> bytes) {
  if (!output_) {
    if (Outcome opened = open_output(); !opened.ok()) return opened;
  }
  if (output_failure_) return Outcome::success();
  if (direct_content_) {
    std::copy(bytes.begin(), bytes.end(),
              direct_content_->range(direct_filled_, bytes.size()).begin());
    direct_filled_ += bytes.size();
  } else if (Outcome written = output_->write(std::as_bytes(bytes)); !written.ok()) {
    fail_output(std::move(written));
  }
  return Outcome::success();
}

Outcome FileStream::pass_rest(std::size_t offset) {
  if (!output_) {
    if (Outcome opened = open_output(); !opened.ok()) return opened;
  }
  const std::size_t count = size_ - offset;
  if (output_failure_) {
    // Nothing more is written, but the source is still checked.
  } else if (direct_content_) {
    if (Outcome got = read(offset, direct_content_->range(direct_filled_, count)); !got.ok())
      return got;
    direct_filled_ += count;
  } else {
    const CopyResult copied = copy_file_bytes(source_.get(), offset, output_->fd(), count);
    switch (copied.stop) {
      case CopyResult::Stop::Done:
        break;
      case CopyResult::Stop::SourceEnded:
        return ended_early(offset + copied.copied);
      case CopyResult::Stop::ReadFailed:
        return system_failure(ExitStatus::SystemError, "cannot read " + in_quotes(source_path_),
                              copied.error);
      case CopyResult::Stop::WriteFailed:
        fail_output(output_->write_failure(copied.error));
        break;
    }
  }
  // The kernel copied the rest at one moment, after the reads: an unchanged
  // stamp vouches for its bytes as for theirs.
  return stamp_.check(source_.get(), source_path_);
}

Outcome FileStream::finish_output() {
  if (output_failure_) return *output_failure_;
  if (direct_content_) return output_->write_direct(std::as_bytes(direct_content_->all()));
  return output_->commit();
}

Outcome SourceStream::open(const std::string& source_path, std::string output_path,
                           bool standard_output_free, std::optional<ModuleImage>* image,
                           std::unique_ptr<SourceStream>* stream) {
  if (source_path == kStandardStreamName) return load_source_image(source_path, image);
  // The flags of load_source_image. What is not streamed is loaded whole
  // from this descriptor: opening and closing a pipe or FIFO would end a
  // writer's data, and a file that reports no size (one under /proc) is
  // read to its end. One that cannot be opened is left to
  // load_source_image, which tells why.
  UniqueFd source(::open(source_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!source.held()) return load_source_image(source_path, image);
  SourceStamp::Look look;
  if (!SourceStamp::look_at(source.get(), &look) || !S_ISREG(look.status.st_mode) ||
      look.status.st_size == 0) {
    return load_opened_source(source.get(), source_path, image);
  }
  auto file =
      std::make_unique<FileStream>(source_path, std::move(output_path), standard_output_free);
  if (Outcome read = file->open(std::move(source), look, image); !read.ok()) return read;
  *stream = std::move(file);
  return Outcome::success();
}

}  // namespace vandrel

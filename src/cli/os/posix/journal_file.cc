// A batch's journal file on POSIX systems: opened with an advisory lock
// (flock) unless shared, read, appended to with O_APPEND, flushed with
// fdatasync.
#include "cli/os/batch_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "cli/os/failure_reason.h"
#include "cli/os/posix/unique_fd.h"
#include "cli/os/posix/write_all.h"

namespace vandrel {

// Not held when a Read found no file.
struct JournalFile::SystemFile {
  UniqueFd fd;
};

namespace {

Outcome refused(const std::string& what, int error) {
  return system_failure(ExitStatus::OutputCreateFailed, what, error);
}

// Reads from the start to the end; false with errno set on failure.
bool read_to_end(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text->append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

JournalFile::JournalFile(std::unique_ptr<SystemFile> file, std::string path)
    : file_(std::move(file)), path_(std::move(path)), flushes_(std::make_unique<Flushes>()) {}

JournalFile::JournalFile(JournalFile&& other) noexcept = default;

JournalFile::~JournalFile() = default;

Outcome JournalFile::open(const std::string& path, Access access, std::optional<JournalFile>* out,
                          std::string* text) {
  text->clear();
  const bool append = access != Access::Read;
  const int flags = append ? O_RDWR | O_CREAT | O_APPEND : O_RDONLY;
  auto file = std::make_unique<SystemFile>();
  file->fd = UniqueFd(::open(path.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
  if (!file->fd.held()) {
    if (!append && errno == ENOENT) {
      out->emplace(JournalFile(std::move(file), path));
      return Outcome::success();
    }
    return refused("cannot open the journal " + in_quotes(path), errno);
  }
  if (access != Access::Shared &&
      flock(file->fd.get(), (append ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Outcome::failure(ExitStatus::OutputCreateFailed,
                              "another run is using the journal " + in_quotes(path));
    }
    return refused("cannot lock the journal " + in_quotes(path), errno);
  }
  if (!read_to_end(file->fd.get(), text))
    return refused("cannot read the journal " + in_quotes(path), errno);
  out->emplace(JournalFile(std::move(file), path));
  return Outcome::success();
}

Outcome JournalFile::start_over(std::string_view line) {
  const int fd = file_->fd.get();
  if (ftruncate(fd, 0) != 0) return refused("cannot empty the journal " + in_quotes(path_), errno);
  return append(line, false);
}

Outcome JournalFile::write_line(std::string_view line) {
  // One write: with O_APPEND, the kernel places it whole at the end. One
  // that is cut short (a full disk, the file-size limit) is followed by
  // the rest, whose failure says why.
  const ssize_t written = write(file_->fd.get(), line.data(), line.size());
  if (written != static_cast<ssize_t>(line.size()) &&
      (written < 0 ||
       !write_all(file_->fd.get(),
                  std::as_bytes(std::span(line)).subspan(static_cast<std::size_t>(written))))) {
    return refused("cannot write the journal " + in_quotes(path_), errno);
  }
  return Outcome::success();
}

Outcome JournalFile::flush_written() {
  if (fdatasync(file_->fd.get()) != 0) {
    return refused("cannot flush the journal " + in_quotes(path_) + " to the disk", errno);
  }
  return Outcome::success();
}

}  // namespace vandrel

// A file descriptor owned by one object and closed when it goes.
#ifndef VANDREL_CLI_OS_POSIX_UNIQUE_FD_H_
#define VANDREL_CLI_OS_POSIX_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace vandrel {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes ownership of `fd`; a negative value holds nothing.
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool held() const { return fd_ >= 0; }

  // Closes the descriptor if one is held; a failed close has no status.
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Closes the descriptor and tells whether the close succeeded (errno set
  // when not): the last word on a write to some file systems.
  // REQUIRES: held()
  bool close_checked() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_UNIQUE_FD_H_

// A Windows handle owned by one object and closed when it goes.
#ifndef VANDREL_CLI_OS_WINDOWS_UNIQUE_HANDLE_H_
#define VANDREL_CLI_OS_WINDOWS_UNIQUE_HANDLE_H_

#include <windows.h>

#include <utility>

namespace vandrel {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes ownership of `handle`; INVALID_HANDLE_VALUE (what CreateFileW
  // returns on failure) and null hold nothing.
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

  // Closes the handle if one is held; a failed close has no status.
  void reset() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_UNIQUE_HANDLE_H_

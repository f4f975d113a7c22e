// Reading the orders list's file whole on Windows, through CreateFileW by
// its wide name (long names through the "\\?\" form): only a file on disk
// is read; a pipe, console or device is refused.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/windows_error.h"
#include "cli/os/orders_list_file.h"

namespace vandrel {
namespace {

// Reads the whole of an open file of about `size_hint` bytes (it may have
// grown since); false with *error set when reading fails.
bool read_all(HANDLE file, std::size_t size_hint, std::vector<char>* text, DWORD* error) {
  text->resize(size_hint + 1);
  std::size_t got = 0;
  for (;;) {
    got += read_whole(file, text->data() + got, text->size() - got, error);
    if (*error != 0) return false;
    if (got < text->size()) break;
    text->resize(2 * text->size());
  }
  text->resize(got);
  return true;
}

}  // namespace

OrdersListFile::OpenResult OrdersListFile::open(const std::filesystem::path& path,
                                                std::optional<OrdersListReader>* out,
                                                std::string* why) {
  const std::wstring name = long_path_form(path.native());
  UniqueHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.held()) {
    const DWORD error = GetLastError();
    *why = error == ERROR_ACCESS_DENIED && names_folder(name) ? std::strerror(EISDIR)
                                                              : windows_error_words(error);
    return OpenResult::CannotOpen;
  }
  LARGE_INTEGER size;
  if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) {
    *why = "not a regular file";
    return OpenResult::CannotOpen;
  }
  std::vector<char> text;
  bool read = false;
  bool no_memory = static_cast<std::uint64_t>(size.QuadPart) >= OrdersListReader::kMaxTextBytes;
  if (!no_memory) {
    try {
      DWORD error = 0;
      read = read_all(file.get(), static_cast<std::size_t>(size.QuadPart), &text, &error);
      if (!read) *why = windows_error_words(error);
      if (read) out->emplace(std::move(text));
    } catch (const std::bad_alloc&) {
      no_memory = true;
    } catch (const std::length_error&) {
      no_memory = true;
    }
  }
  if (no_memory) {
    out->reset();
    *why = "no memory to read it";
    return OpenResult::NoMemory;
  }
  return read ? OpenResult::Opened : OpenResult::CannotOpen;
}

}  // namespace vandrel

// The standard streams as Windows handles. WriteFile passes every byte as
// it is, so no line end gains a CR; a console window is written in UTF-16,
// so that names in UTF-8 show as they are whatever its code page, and takes
// the progress line's escape sequences as a terminal does.
#include "cli/os/console_streams.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/os/standard_descriptors.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/windows_error.h"
#include "cli/os/windows/wide_text.h"

namespace vandrel {
namespace {

// What a console window is given at a time (a console takes pieces of
// about this size in one call).
constexpr std::size_t kConsolePiece = std::size_t{16} << 10;

// The length of `text`'s first piece for a console window: kConsolePiece
// bytes at most, cut before a UTF-8 lead byte, so that no character is
// split between two pieces.
std::size_t console_piece(std::string_view text) {
  if (text.size() <= kConsolePiece) return text.size();
  std::size_t end = kConsolePiece;
  while (end > kConsolePiece - 4 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// While one exists, the console window takes the escape sequences of the
// progress line (a line erased to its end) as it does on a terminal,
// instead of showing them; Windows before 10 has no such mode, and shows
// them. The console's own mode comes back after the write.
class EscapesTaken {
 public:
  EscapesTaken(HANDLE console, std::string_view text) : console_(console) {
    taken_ = text.find('\x1b') != std::string_view::npos && GetConsoleMode(console, &mode_) &&
             SetConsoleMode(console, mode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  ~EscapesTaken() {
    if (taken_) SetConsoleMode(console_, mode_);
  }
  EscapesTaken(const EscapesTaken&) = delete;
  EscapesTaken& operator=(const EscapesTaken&) = delete;

 private:
  HANDLE console_;
  DWORD mode_ = 0;
  bool taken_ = false;
};

std::string write_console_window(HANDLE console, std::string_view text) {
  const EscapesTaken escapes(console, text);
  while (!text.empty()) {
    const std::size_t piece = console_piece(text);
    const std::wstring wide = utf16_from_utf8(text.substr(0, piece));
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written,
                         nullptr)) {
        return windows_error_words(GetLastError());
      }
      if (written == 0) return windows_error_words(ERROR_HANDLE_DISK_FULL);
      rest.remove_prefix(written);
    }
    text.remove_prefix(piece);
  }
  return {};
}

}  // namespace

std::string write_console_stream(ConsoleStream stream, std::string_view text) {
  const bool output = stream == ConsoleStream::Output;
  const HANDLE handle = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      (output && standard_output_was_closed())) {
    return std::strerror(EBADF);
  }
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return write_console_window(handle, text);
  if (!write_all(handle, text.data(), text.size())) return windows_error_words(GetLastError());
  return {};
}

std::string close_console_output() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};
  SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
  if (!CloseHandle(handle)) return windows_error_words(GetLastError());
  return {};
}

namespace {

bool is_console(DWORD standard_handle) {
  const HANDLE handle = GetStdHandle(standard_handle);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace

bool console_stream_is_terminal(ConsoleStream stream) {
  return is_console(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool standard_input_is_terminal() { return is_console(STD_INPUT_HANDLE); }

std::string_view end_of_input_keys() { return "Ctrl-Z, then Enter"; }

}  // namespace vandrel

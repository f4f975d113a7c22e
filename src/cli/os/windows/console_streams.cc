// The standard streams as Windows handles. WriteFile passes every byte as
// it is, so no line end gains a CR; a console window is written in UTF-16,
// so that names in UTF-8 show as they are whatever its code page.
#include "cli/os/console_streams.h"

#include <windows.h>

#include <string>

#include "cli/os/windows/handle_io.h"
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

void write_console_window(HANDLE console, std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = console_piece(text);
    const std::wstring wide = utf16_from_utf8(text.substr(0, piece));
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written,
                         nullptr) ||
          written == 0) {
        return;
      }
      rest.remove_prefix(written);
    }
    text.remove_prefix(piece);
  }
}

}  // namespace

void write_console_stream(ConsoleStream stream, std::string_view text) {
  const HANDLE handle =
      GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    write_console_window(handle, text);
  } else {
    write_all(handle, text.data(), text.size());
  }
}

bool console_stream_is_terminal(ConsoleStream stream) {
  const HANDLE handle =
      GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

}  // namespace vandrel

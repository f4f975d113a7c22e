// UTF-8 and UTF-16 through the system's converters: one call for the
// length, one to convert.
#include "cli/os/windows/wide_text.h"

#include <windows.h>

namespace vandrel {

// Each converter call passes an explicit length, so no terminating null is counted and the result
// is exactly as long as the converted text. Empty text returns early, because the system
// converters treat a zero length as an error.
std::wstring utf16_from_utf8(std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return {};
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

namespace {

// `text` in UTF-8 by WideCharToMultiByte with `flags`; nullopt when it fails.
std::optional<std::string> utf8_by(std::wstring_view text, DWORD flags) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return std::string();
  const int needed =
      WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, flags, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::optional<std::string> utf8_from_utf16(std::wstring_view text) {
  return utf8_by(text, WC_ERR_INVALID_CHARS);
}

std::string utf8_replacing(std::wstring_view text) { return utf8_by(text, 0).value_or(""); }

}  // namespace vandrel

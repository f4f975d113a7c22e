// How the behaviour transcript shows bytes: text with every byte outside
// printable ASCII escaped, and a content hash for binary files.
#ifndef VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_TEXT_H_
#define VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_TEXT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vandrel::testing {

// 64-bit FNV-1a of `bytes`.
template <typename Bytes>
std::uint64_t fnv1a64(const Bytes& bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (const auto byte : bytes) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 1099511628211u;
  return hash;
}

// "5260 bytes, fnv1a64 0123456789abcdef".
template <typename Bytes>
std::string content_line(const Bytes& bytes) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(bytes)));
  return std::to_string(bytes.size()) + " bytes, fnv1a64 " + hash;
}

// `text` with line breaks kept, a backslash doubled and every other byte
// outside printable ASCII (tabs and carriage returns among them) as \xNN;
// a last line without a line break gets one, and a marker line says so.
inline std::string escaped_lines(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '\n' || (byte >= 0x20 && byte < 0x7F && c != '\\')) {
      shown += c;
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
  }
  if (!text.empty() && text.back() != '\n') shown += "\n[no line break at the end]\n";
  return shown;
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_TRANSCRIPT_TRANSCRIPT_TEXT_H_

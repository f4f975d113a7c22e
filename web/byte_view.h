// Byte strings lent to JavaScript by the page's WebAssembly modules, which
// read each as two 32-bit words at its address: where the bytes begin and
// how many there are. A text leaves as bytes, never as a C string, so one
// holding a NUL or a byte above 0x7F arrives whole.
#ifndef VANDREL_WEB_BYTE_VIEW_H_
#define VANDREL_WEB_BYTE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ByteView {
  const void* data;
  std::uint32_t size;
};
static_assert(sizeof(void*) == 4 && sizeof(ByteView) == 8, "wasm32 words");

inline ByteView view_of(const std::string& text) {
  return {text.data(), static_cast<std::uint32_t>(text.size())};
}
inline ByteView view_of(const std::vector<std::uint8_t>& bytes) {
  return {bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// The text JavaScript copied into the memory at `data`.
inline std::string_view text_at(const char* data, std::size_t size) { return {data, size}; }

#endif  // VANDREL_WEB_BYTE_VIEW_H_

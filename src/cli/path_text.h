// Names between the program's text, which holds them in UTF-8 as given, and
// std::filesystem paths: on POSIX systems the same bytes, on Windows the
// wide names that UTF-8 stands for (a plain std::string would be read in
// the local code page there).
#ifndef VANDREL_CLI_PATH_TEXT_H_
#define VANDREL_CLI_PATH_TEXT_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace vandrel {

inline std::filesystem::path path_from_text(std::string_view text) {
  return std::u8string(text.begin(), text.end());
}

inline std::string text_of_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace vandrel

#endif  // VANDREL_CLI_PATH_TEXT_H_

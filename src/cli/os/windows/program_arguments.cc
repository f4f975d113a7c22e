// The wide command line, split by CommandLineToArgvW and converted to UTF-8.
#include "cli/os/program_arguments.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>  // which needs windows.h before it
// clang-format on

#include <optional>

#include "cli/os/windows/wide_text.h"

namespace vandrel {

bool program_arguments(int, char**, std::vector<std::string>* args, std::string* problem) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    *problem = "cannot read the command line";
    return false;
  }
  args->clear();
  bool converted = true;
  for (int i = 1; i < count && converted; ++i) {
    std::optional<std::string> arg = utf8_from_utf16(wide[i]);
    if (!arg) {
      *problem =
          "argument " + std::to_string(i) +
          " is not valid Unicode text (an unpaired surrogate), so no file can be named by it";
      converted = false;
    } else {
      args->push_back(std::move(*arg));
    }
  }
  LocalFree(wide);
  return converted;
}

}  // namespace vandrel

// A program outside the tree that converts a module with the installed
// library: convert_with_library SOURCE ORDERS OUTPUT. It prints what the
// library says the command would print, writes the converted module, and
// exits with the command's exit status.
#include <vandrel/vandrel.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: convert_with_library SOURCE ORDERS OUTPUT\n";
    return 64;
  }
  const std::vector<char> module = read_file(argv[1]);
  const std::vector<char> orders = read_file(argv[2]);
  const vandrel::Conversion result =
      vandrel::convert({reinterpret_cast<const std::uint8_t*>(module.data()), module.size()},
                       {orders.data(), orders.size()}, argv[2]);
  std::cout << result.console;
  for (const vandrel::Warning& warning : result.warnings) {
    std::cerr << "warning: " << warning.text << '\n';
  }
  if (result.status != vandrel::Status::kOk) {
    std::cerr << result.reason << '\n';
    return vandrel::command_exit_status(result.status);
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(result.output.data()),
            static_cast<std::streamsize>(result.output.size()));
  return out ? 0 : 1;
}

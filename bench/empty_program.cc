// A C++ program that does next to nothing with the standard library, linked
// as vandrel is in this build: what the C++ runtime adds to a start-up.
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return args.empty() ? 1 : 0;
}

// Entry point: hands the arguments to the run and its status to the OS.
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vandrel::DescriptorConsole console;
  return static_cast<int>(vandrel::run_command_line(args, console));
}

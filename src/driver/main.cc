// Entry point: hands the arguments to the run and its status to the OS.
#include <iostream>
#include <string>
#include <vector>

#include "driver/run_converter.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vandrel::ExitStatus status = vandrel::run_converter(args, std::cout);
  std::cout.flush();
  return static_cast<int>(status);
}

// main()'s arguments as they are: POSIX names are bytes.
#include "cli/os/program_arguments.h"

namespace vandrel {

bool program_arguments(int argc, char** argv, std::vector<std::string>* args, std::string*) {
  args->assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  return true;
}

}  // namespace vandrel

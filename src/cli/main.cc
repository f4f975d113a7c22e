// Entry point: makes the process safe to run in (standard descriptors,
// signals), hands the arguments to the run and its status to the OS. No
// exception ends the process: whatever escapes the run, running out of
// memory included, is status 3.
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_mode.h"
#include "cli/os/descriptor_console.h"
#include "cli/os/program_arguments.h"
#include "pipeline/exit_status.h"
#include "cli/os/safe_write_cleanup.h"
#include "cli/os/standard_descriptors.h"

namespace {

int system_error(vandrel::Console& console, std::string_view reason) {
  console.print(vandrel::failure_message(vandrel::ExitStatus::SystemError));
  try {
    console.error(reason);
  } catch (...) {
    // No memory even for the reason's line: the status says it all.
  }
  return static_cast<int>(vandrel::ExitStatus::SystemError);
}

}  // namespace

int main(int argc, char** argv) {
  vandrel::DescriptorConsole console;
  if (!vandrel::open_closed_standard_descriptors()) {
    return system_error(console,
                        std::string("cannot open /dev/null on a closed standard descriptor: ") +
                            std::strerror(errno));
  }
  vandrel::install_interrupt_cleanup();
  try {
    std::vector<std::string> args;
    vandrel::ExitStatus status;
    if (std::string problem; !vandrel::program_arguments(argc, argv, &args, &problem)) {
      status = vandrel::refuse_command_line(problem, vandrel::CommandLine::Mode::Convert, console);
    } else {
      status = vandrel::run_command_line(args, console);
    }
    return static_cast<int>(vandrel::finish_standard_output(status, console));
  } catch (const std::bad_alloc&) {
    return system_error(console, "out of memory");
  } catch (const std::exception& failure) {
    return system_error(console, failure.what());
  } catch (...) {
    return system_error(console, "unexpected failure");
  }
}

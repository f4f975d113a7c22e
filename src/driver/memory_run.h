// A whole conversion of a module held in memory, as the command line would
// run it, for callers that have no files: the browser page and tests.
#ifndef VANDREL_DRIVER_MEMORY_RUN_H_
#define VANDREL_DRIVER_MEMORY_RUN_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/exit_status.h"

namespace vandrel {

struct MemoryRun {
  ExitStatus status = ExitStatus::Success;
  // The run's standard output, byte for byte as the command line prints it,
  // the raw bytes of the format tag included.
  std::string console;
  // Why it failed: the error-stream text after "vandrel: "; empty on success.
  std::string reason;
  // Each warning's text after "vandrel: warning: ".
  std::vector<std::string> warnings;
  // The converted module; empty unless status is Success.
  std::vector<std::uint8_t> output;
  // The object that vandrel --check --json prints for this module and list
  // (its console ends before the write step); empty only when no memory
  // could be had for the report.
  std::string check_json;
};

// Converts `module` by the orders list `orders_text` exactly as a command-
// line run would, "writing" the result into memory. `orders_name` names the
// list in warnings.
MemoryRun convert_in_memory(std::span<const std::uint8_t> module, std::string_view orders_text,
                            std::string_view orders_name);

}  // namespace vandrel

#endif  // VANDREL_DRIVER_MEMORY_RUN_H_

// Failure messages; each ends in a blank line. The output failure completes
// the line begun by "Writting output file ... ".
#include "pipeline/exit_status.h"

#include <cassert>

namespace vandrel {

std::string_view failure_message(ExitStatus status) {
  switch (status) {
    case ExitStatus::InvalidParameterCount:
      return "Invalid parameter count!\n\n";
    case ExitStatus::SourceOpenFailed:
      return "Can't open ProTracker source file!\n\n";
    case ExitStatus::SystemError:
      return "System error!\n\n";
    case ExitStatus::OrdersOpenFailed:
      return "Can't open conversion orders list!\n\n";
    case ExitStatus::OrdersInvalid:
      return "Invalid data in conversion orders list!\n\n";
    case ExitStatus::OutputCreateFailed:
      return "failed!\n\nCan't create output ProTracker file!\n\n";
    case ExitStatus::SourceInvalid:
      return "Invalid ProTracker source file!\n\n";
    case ExitStatus::Success:
      break;
  }
  assert(false && "Success has no failure message");
  return "";
}

}  // namespace vandrel

// The version and the statuses of the public interface.
#include "library/status.h"

#include <cassert>

namespace vandrel {

// Gives the library's version and translates between the command line's exit statuses and the
// public ones, one switch for each direction. The two are not full inverses: kOptionsInvalid
// becomes InvalidParameterCount, which library_status does not accept back.
std::string_view version() { return VANDREL_VERSION; }

Status library_status(ExitStatus status) {
  switch (status) {
    case ExitStatus::Success:
      return Status::kOk;
    case ExitStatus::SourceInvalid:
      return Status::kModuleInvalid;
    case ExitStatus::OrdersInvalid:
      return Status::kOrdersInvalid;
    case ExitStatus::SystemError:
      return Status::kNoMemory;
    // Listed by name instead of under a default label, so that a compiler can warn when a new exit
    // status is left out.
    case ExitStatus::InvalidParameterCount:
    case ExitStatus::SourceOpenFailed:
    case ExitStatus::OrdersOpenFailed:
    case ExitStatus::OutputCreateFailed:
      break;
  }
  assert(false && "a run in memory opens no file");
  return Status::kNoMemory;
}

int command_exit_status(Status status) {
  switch (status) {
    case Status::kOk:
      return static_cast<int>(ExitStatus::Success);
    case Status::kModuleInvalid:
      return static_cast<int>(ExitStatus::SourceInvalid);
    case Status::kOrdersInvalid:
      return static_cast<int>(ExitStatus::OrdersInvalid);
    case Status::kOptionsInvalid:
      return static_cast<int>(ExitStatus::InvalidParameterCount);
    case Status::kNoMemory:
      break;
  }
  // Reached for kNoMemory, and for a value that is none of the enumerators.
  return static_cast<int>(ExitStatus::SystemError);
}

}  // namespace vandrel

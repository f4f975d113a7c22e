// The result of a run, which is also the process exit code, and the message
// that reports each failure.
#ifndef VANDREL_PIPELINE_EXIT_STATUS_H_
#define VANDREL_PIPELINE_EXIT_STATUS_H_

#include <string_view>

namespace vandrel {

enum class ExitStatus : int {
  Success = 0,
  InvalidParameterCount = 1,
  SourceOpenFailed = 2,
  SystemError = 3,
  OrdersOpenFailed = 4,
  OrdersInvalid = 5,
  OutputCreateFailed = 6,
  SourceInvalid = 7,  // the source is too short for its own layout
};

// REQUIRES: status != ExitStatus::Success
std::string_view failure_message(ExitStatus status);

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_EXIT_STATUS_H_

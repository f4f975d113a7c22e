// The result of one step of a run: its exit status and, when it failed, why,
// in words for the error stream.
#ifndef VANDREL_PIPELINE_OUTCOME_H_
#define VANDREL_PIPELINE_OUTCOME_H_

#include <string>
#include <utility>

#include "pipeline/exit_status.h"

namespace vandrel {

struct Outcome {
  ExitStatus status = ExitStatus::Success;
  // What failed and why, naming the file as the user gave it; printed after
  // "vandrel: " on the error stream. Empty on success.
  std::string reason;

  static Outcome success() { return {}; }
  // REQUIRES: status != ExitStatus::Success
  static Outcome failure(ExitStatus status, std::string reason) {
    return {status, std::move(reason)};
  }
  bool ok() const { return status == ExitStatus::Success; }
};

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_OUTCOME_H_

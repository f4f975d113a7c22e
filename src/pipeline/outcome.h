// The result of one step of a run: its exit status and, when it failed, why,
// in words for the error stream, with advice where there is some.
#ifndef VANDREL_PIPELINE_OUTCOME_H_
#define VANDREL_PIPELINE_OUTCOME_H_

#include <string>
#include <utility>

#include "pipeline/exit_status.h"

namespace vandrel {

struct Outcome {
  ExitStatus status = ExitStatus::Success;
  // What failed and why, naming the file as the user gave it; printed after
  // "vandrel: " on the error stream. One line; empty on success.
  std::string reason;
  // A line of advice printed after the reason ("hint: ..."), or empty.
  std::string hint;

  static Outcome success() { return {}; }
  // REQUIRES: status != ExitStatus::Success
  static Outcome failure(ExitStatus status, std::string reason, std::string hint = {}) {
    return {status, std::move(reason), std::move(hint)};
  }
  bool ok() const { return status == ExitStatus::Success; }
};

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_OUTCOME_H_

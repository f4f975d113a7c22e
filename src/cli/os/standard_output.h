// Whether an output path names the process's standard output, whose
// descriptor then takes the module while the run's lines go elsewhere.
#ifndef VANDREL_CLI_OS_STANDARD_OUTPUT_H_
#define VANDREL_CLI_OS_STANDARD_OUTPUT_H_

#include <string>

#include "cli/os/failure_reason.h"
#include "pipeline/outcome.h"

namespace vandrel {

// The name that always means standard output, and as a source standard
// input.
inline constexpr char kStandardStreamName[] = "-";

// True for "-", and for a path that reaches the very file descriptor 1
// holds (the same device and inode; on Windows, the same volume and file
// index): /dev/stdout, /dev/fd/1, or the name of the file or terminal
// standard output was opened on.
bool names_standard_output(const std::string& path);

// Whether a module may be written to standard output: not when it is a
// terminal, which would take the module's bytes for control codes, nor
// when it is not open for writing. Fails with OutputCreateFailed and why.
Outcome standard_output_takes_module();

// The refusal of a module to `path` once standard output has taken the
// run's lines: the file changed between the run's start and the write.
inline Outcome standard_output_taken(const std::string& path) {
  return Outcome::failure(ExitStatus::OutputCreateFailed,
                          in_quotes(path) + " is now standard output, which holds the run's lines");
}

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_STANDARD_OUTPUT_H_

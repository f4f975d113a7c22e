// Clearing away the temporary files that a killed run left in a directory
// it was writing to.
#ifndef VANDREL_CLI_OS_POSIX_LEFTOVER_TEMPORARIES_H_
#define VANDREL_CLI_OS_POSIX_LEFTOVER_TEMPORARIES_H_

#include <string>

namespace vandrel {

// Removes the regular files in `directory` (not below it) whose names have
// the temporary files' pattern (see temporary_name.h). Returns how many
// were removed; a directory that cannot be read has none.
int remove_leftover_temporaries(const std::string& directory);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_LEFTOVER_TEMPORARIES_H_

// Standard output's file on POSIX systems, known by its device and inode.
#ifndef VANDREL_CLI_OS_POSIX_STANDARD_OUTPUT_FILE_H_
#define VANDREL_CLI_OS_POSIX_STANDARD_OUTPUT_FILE_H_

#include <sys/stat.h>

namespace vandrel {

// True when `status` (of a file opened for the output) is that of the file
// descriptor 1 holds.
bool is_standard_output(const struct stat& status);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_STANDARD_OUTPUT_FILE_H_

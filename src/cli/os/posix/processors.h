// How many processors a run may use: those of its affinity mask, as nproc
// counts them, so that a run confined to some cores (taskset, a container)
// starts no more jobs than it has cores.
#ifndef VANDREL_CLI_OS_POSIX_PROCESSORS_H_
#define VANDREL_CLI_OS_POSIX_PROCESSORS_H_

namespace vandrel {

// At least 1.
unsigned usable_processors();

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_PROCESSORS_H_

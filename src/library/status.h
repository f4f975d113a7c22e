// The library's statuses beside the command line's exit statuses.
#ifndef VANDREL_LIBRARY_STATUS_H_
#define VANDREL_LIBRARY_STATUS_H_

#include "pipeline/exit_status.h"
#include "vandrel/vandrel.h"

namespace vandrel {

// REQUIRES: `status` is one that a run over bytes in memory can end with:
//           Success, SourceInvalid, OrdersInvalid or SystemError
Status library_status(ExitStatus status);

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_STATUS_H_

// A batch on POSIX systems: everything it needs is there.
#include "cli/os/batch_system.h"

namespace vandrel {

Outcome batch_available() { return Outcome::success(); }

}  // namespace vandrel

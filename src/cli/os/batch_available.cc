// A batch on every system the program is built for: POSIX systems and
// Windows each give all it needs (batch_system.h).
#include "cli/os/batch_system.h"

namespace vandrel {

Outcome batch_available() { return Outcome::success(); }

}  // namespace vandrel

// The public calls' promise that nothing they allocate throws past them: a
// call that runs out of memory returns a result whose status says so.
#ifndef VANDREL_LIBRARY_NO_MEMORY_H_
#define VANDREL_LIBRARY_NO_MEMORY_H_

#include <new>
#include <stdexcept>

#include "vandrel/vandrel.h"

namespace vandrel {

// A default Result with status kNoMemory. Making it allocates nothing.
template <typename Result>
Result no_memory() {
  Result failed;
  failed.status = Status::kNoMemory;
  return failed;
}

// call(args...), or no_memory() when no memory could be had for it (an
// allocation failed, or a size was beyond what a container holds). Always
// inlined: as a call of its own it costs the browser page's WebAssembly
// some 60 bytes a use.
template <auto call, typename... Args>
[[gnu::always_inline]] inline auto or_no_memory(const Args&... args) -> decltype(call(args...)) {
  using Result = decltype(call(args...));
  try {
    return call(args...);
  } catch (const std::bad_alloc&) {
    return no_memory<Result>();
  } catch (const std::length_error&) {
    return no_memory<Result>();
  }
}

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_NO_MEMORY_H_

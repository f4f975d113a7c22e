// The public calls' promise that nothing they allocate throws past them: a
// call that runs out of memory returns a result whose status says so.
#ifndef VANDREL_LIBRARY_NO_MEMORY_H_
#define VANDREL_LIBRARY_NO_MEMORY_H_

#include <new>
#include <stdexcept>

#include "vandrel/vandrel.h"

namespace vandrel {

// The result of `call()`, or, when no memory could be had for it (an
// allocation failed, or a size was beyond what a container holds), a
// default Result with status kNoMemory. Making that Result allocates
// nothing.
template <typename Call>
auto or_no_memory(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  decltype(call()) failed;
  failed.status = Status::kNoMemory;
  return failed;
}

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_NO_MEMORY_H_

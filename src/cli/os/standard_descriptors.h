// Descriptors 0, 1 and 2 held open for the whole run, so that no file the
// run opens can take one of their numbers and receive console text.
#ifndef VANDREL_CLI_OS_STANDARD_DESCRIPTORS_H_
#define VANDREL_CLI_OS_STANDARD_DESCRIPTORS_H_

namespace vandrel {

// REQUIRES: nothing opened by the program yet
// Opens /dev/null on each of descriptors 0, 1 and 2 that the caller left
// closed. Returns false (errno set) when that cannot be done. On Windows,
// standard streams without a handle get NUL where it can be opened.
bool open_closed_standard_descriptors();

// True when open_closed_standard_descriptors found standard output closed:
// what the run writes there would be lost, so it is refused.
bool standard_output_was_closed();

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_STANDARD_DESCRIPTORS_H_

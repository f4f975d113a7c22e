// Copying a range of one file to another by the kernel, so that the bytes
// never pass through the program: copy_file_range (which shares the data or
// copies it on the server where the file system can), else sendfile, else
// reads and writes through a small buffer. A way the kernel or the files
// refuse hands on to the next from where it stopped; the last one tells
// whether reading or writing failed. Holes of the source, as SEEK_DATA and
// SEEK_HOLE find them, are not copied but left as holes, as cp(1) does.
#ifndef VANDREL_CLI_OS_POSIX_KERNEL_COPY_H_
#define VANDREL_CLI_OS_POSIX_KERNEL_COPY_H_

#include <cstddef>

namespace vandrel {

struct CopyResult {
  enum class Stop {
    Done,
    SourceEnded,  // `from` has fewer bytes than asked for
    ReadFailed,
    WriteFailed,
  };
  Stop stop = Stop::Done;
  int error = 0;           // ReadFailed, WriteFailed: the errno
  std::size_t copied = 0;  // the bytes copied (holes included) before it stopped
};

// REQUIRES: `from` is open for reading; `to` is a regular file open for
// writing that holds nothing past its file position (a new file filled in
// order)
// Copies `count` bytes of `from` from `offset` on to `to` at its file
// position, which moves past them: the data as data, the holes by moving
// past them (and, for one at the end, by setting `to`'s size). `from`'s
// file position is left anywhere.
CopyResult copy_file_bytes(int from, std::size_t offset, int to, std::size_t count);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_KERNEL_COPY_H_

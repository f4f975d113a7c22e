// The journal's appends, the same on every system: one whole line a write
// under the lock, and one flush serving every line written before it
// started, whichever thread asked for it; the write and the flush are each
// system's own (posix/journal_file.cc, windows/journal_file.cc).
#include "cli/os/batch_system.h"

#include <algorithm>

namespace vandrel {

Outcome JournalFile::append(std::string_view line, bool flush) {
  std::unique_lock<std::mutex> lock(flushes_->mutex);
  if (Outcome written = write_line(line); !written.ok()) return written;
  const std::uint64_t number = ++flushes_->written;
  if (!flush) return Outcome::success();
  return flush_through(number, lock);
}

Outcome JournalFile::flush() {
  std::unique_lock<std::mutex> lock(flushes_->mutex);
  return flush_through(flushes_->written, lock);
}

Outcome JournalFile::flush_through(std::uint64_t line, std::unique_lock<std::mutex>& lock) {
  Flushes& flushes = *flushes_;
  while (flushes.flushed < line) {
    if (flushes.flushing) {
      flushes.done.wait(lock);
      continue;
    }
    flushes.flushing = true;
    const std::uint64_t through = flushes.written;
    lock.unlock();
    Outcome flushed = flush_written();
    lock.lock();
    flushes.flushing = false;
    if (flushed.ok()) flushes.flushed = std::max(flushes.flushed, through);
    flushes.done.notify_all();
    if (!flushed.ok()) return flushed;
  }
  return Outcome::success();
}

}  // namespace vandrel

// A stream's buffer, doubled as it fills, then copied to its exact size.
#include "cli/os/source_reading.h"

#include <algorithm>

#include "cli/os/failure_reason.h"
#include "cli/os/source_file.h"

namespace vandrel {
namespace {

// What a stream's buffer starts at; it doubles up to kStreamLimit + 1.
constexpr std::size_t kFirstStreamBuffer = 64 << 10;

}  // namespace

// `size` is the buffer that was asked for, which for a stream is not its length: when the first
// doubling fails, the message says 131072 bytes.
Outcome no_memory_for(const std::string& path, std::size_t size) {
  return Outcome::failure(ExitStatus::SystemError, "not enough memory for " + in_quotes(path) +
                                                       " (" + std::to_string(size) + " bytes)");
}

Outcome short_read(const std::string& path, std::size_t got, std::size_t size,
                   const std::string& error_words) {
  // The system's words take the place of the counts, so `got` and `size` show only when
  // `error_words` is empty.
  return Outcome::failure(ExitStatus::SystemError,
                          "short read of " + in_quotes(path) + ": " +
                              (!error_words.empty() ? error_words
                                                    : "got " + std::to_string(got) + " of " +
                                                          std::to_string(size) + " bytes"));
}

Outcome read_stream_image(const std::string& path, const ReadInto& read,
                          std::optional<ModuleImage>* image) {
  ModuleImage buffer;
  if (!ModuleImage::allocate(kFirstStreamBuffer, &buffer)) {
    return no_memory_for(path, kFirstStreamBuffer);
  }
  std::size_t got = 0;
  for (;;) {
    Outcome failure;
    // The failure is looked at before the count, because a failed read also returns a short count
    // and would pass for the end of the file.
    got += read(buffer.all().subspan(got), &failure);
    if (!failure.ok()) return failure;
    // A source that ends just as the buffer fills goes round once more and reads 0 bytes into the
    // larger one.
    if (got < buffer.size()) break;  // the end of the file
    if (got > kStreamLimit) {
      return Outcome::failure(ExitStatus::SystemError,
                              in_quotes(path) + " holds more than " + std::to_string(kStreamLimit) +
                                  " bytes (64 MiB), the most read from a file that cannot seek");
    }
    // Ten doublings take 64 KiB to kStreamLimit; the last step adds a single byte, which stays
    // unfilled for a source of exactly 64 MiB and fills for a longer one.
    const std::size_t larger = std::min(2 * buffer.size(), kStreamLimit + 1);
    ModuleImage grown;
    if (!ModuleImage::allocate(larger, &grown)) return no_memory_for(path, larger);
    // The buffer is full here, so all of it is data.
    std::copy(buffer.all().begin(), buffer.all().end(), grown.all().begin());
    buffer = std::move(grown);
  }
  ModuleImage exact;
  if (!ModuleImage::copy_of(buffer.range(0, got), &exact)) return no_memory_for(path, got);
  *image = std::move(exact);
  return Outcome::success();
}

}  // namespace vandrel

// The threads of the jobs, and the number --jobs takes.
#include "cli/parallel_jobs.h"

#include <charconv>
#include <system_error>
#include <thread>
#include <vector>

namespace vandrel {

std::optional<unsigned> jobs_number(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "8x" fails on `end`; empty text,
  // a sign or a leading space fails on `error`.
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > kMaxJobs) {
    return std::nullopt;
  }
  return value;
}

std::string jobs_problem() { return "--jobs takes a number from 1 to " + std::to_string(kMaxJobs); }

void run_jobs(unsigned jobs, const std::function<void()>& job) {
  std::vector<std::thread> threads;
  // Counting starts at 1 because the calling thread runs the job too: 4 jobs start 3 threads, 1
  // starts none.
  for (unsigned i = 1; i < jobs; ++i) {
    try {
      threads.emplace_back(job);
    } catch (const std::system_error&) {
      break;
    }
  }
  job();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace vandrel

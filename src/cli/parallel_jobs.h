// Jobs run side by side in threads of one process, as --jobs N asks: the
// batch's modules, --info's files.
#ifndef VANDREL_CLI_PARALLEL_JOBS_H_
#define VANDREL_CLI_PARALLEL_JOBS_H_

#include <functional>
#include <optional>
#include <string>

namespace vandrel {

// The largest --jobs taken.
inline constexpr unsigned kMaxJobs = 1024;

// The number that --jobs `text` gives, 1 to kMaxJobs; nullopt when it is
// none.
std::optional<unsigned> jobs_number(const std::string& text);

// What is wrong with --jobs when jobs_number refuses its value.
std::string jobs_problem();

// Runs `job` in `jobs` threads, this one among them; fewer when the system
// gives no more. Returns once every one has returned.
void run_jobs(unsigned jobs, const std::function<void()>& job);

}  // namespace vandrel

#endif  // VANDREL_CLI_PARALLEL_JOBS_H_

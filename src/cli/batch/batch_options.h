// The command line of a batch, the words after --batch: the orders list,
// where the results go, how the run goes, and the paths of the modules.
#ifndef VANDREL_CLI_BATCH_BATCH_OPTIONS_H_
#define VANDREL_CLI_BATCH_BATCH_OPTIONS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

struct BatchOptions {
  enum class Target {
    OutputDir,      // converted copies in a folder that mirrors the paths
    InPlaceBackup,  // in place, each original first copied to a folder
    InPlace,        // in place without a copy (--no-backup)
  };
  std::string orders;  // the list's path, as given
  Target target = Target::OutputDir;
  std::string directory;  // the output or backup folder; empty for InPlace
  unsigned jobs = 0;      // modules converted at once; 0: as many as suit the target
  bool dry_run = false;
  bool again = false;      // what earlier runs did is not taken
  bool all_files = false;  // every regular file of the folders, not only module names
  bool quiet = false;
  std::optional<std::string> report;
  std::vector<std::string> paths;
};

// The largest --jobs taken.
inline constexpr unsigned kMaxJobs = 1024;

// Reads `args`, the arguments after --batch: ORDERS, then options (each
// once; the first argument that is no option, or "--", ends them), then at
// least one PATH. Returns nullopt and sets *problem to what is wrong when
// they cannot be used.
std::optional<BatchOptions> parse_batch_options(std::span<const std::string> args,
                                                std::string* problem);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_OPTIONS_H_

// The command line of a batch, the words after --batch: the orders list or
// the repair, where the results go, how the run goes, and the paths of the
// modules.
#ifndef VANDREL_CLI_BATCH_BATCH_OPTIONS_H_
#define VANDREL_CLI_BATCH_BATCH_OPTIONS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "repair/repair_plan.h"

namespace vandrel {

struct BatchOptions {
  enum class Target {
    OutputDir,      // converted copies in a folder that mirrors the paths
    InPlaceBackup,  // in place, each original first copied to a folder
    InPlace,        // in place without a copy (--no-backup)
  };
  std::string orders;  // the list's path, as given; empty for a repair
  // --batch --repair: what each module's repair asks for; the run then
  // reads no list. Else the modules are converted by `orders`.
  std::optional<RepairRequest> repair;
  Target target = Target::OutputDir;
  std::string directory;  // the output or backup folder; empty for InPlace
  unsigned jobs = 0;      // modules worked on at once; 0: as many as suit the target
  bool dry_run = false;
  bool again = false;        // what earlier runs did is not taken
  bool all_files = false;    // every regular file of the folders, not only module names
  bool list_beside = false;  // a module with NAME.ini beside it is converted by that list
  bool quiet = false;
  std::optional<std::string> report;
  std::vector<std::string> paths;
  // --restore: the backup folder whose originals are put back; the run
  // then takes nothing else.
  std::optional<std::string> restore;
};

// Reads the batch's command line: `operands`, ORDERS then at least one
// PATH (with `repair`, the PATHs alone), and `options`, the batch's own
// options (each once); or --restore with its folder alone. Returns nullopt
// and sets *problem to what is wrong when they cannot be used.
std::optional<BatchOptions> parse_batch_options(std::span<const std::string> operands,
                                                std::span<const GivenOption> options,
                                                std::optional<RepairRequest> repair,
                                                std::string* problem);

// The text that keys a batch repair's journal and its record of runs in
// place, as the list's text keys a conversion's: the kinds it looks at and
// makes. No list's text is this text.
std::string repair_key_text(const RepairRequest& repair);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_OPTIONS_H_

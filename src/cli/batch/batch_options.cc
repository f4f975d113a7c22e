// The batch's options: those with a value take the next argument; the
// choice of target is checked once all are read.
#include "cli/batch/batch_options.h"

#include <charconv>
#include <utility>

namespace vandrel {
namespace {

// What the options named so far are; checked together at the end.
struct Seen {
  bool output_dir = false;
  bool in_place = false;
  bool backup = false;
  bool no_backup = false;
  bool jobs = false;
};

std::optional<unsigned> jobs_number(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > kMaxJobs) {
    return std::nullopt;
  }
  return value;
}

// The problem with the target options, or "".
std::string target_problem(const Seen& seen) {
  if (seen.output_dir && seen.in_place) return "--output-dir and --in-place cannot be combined";
  if (!seen.output_dir && !seen.in_place) return "--batch needs --output-dir DIR or --in-place";
  if (seen.output_dir && (seen.backup || seen.no_backup)) {
    return "--backup and --no-backup go with --in-place";
  }
  if (seen.in_place && seen.backup && seen.no_backup) {
    return "--backup and --no-backup cannot be combined";
  }
  if (seen.in_place && !seen.backup && !seen.no_backup) {
    return "--in-place needs --backup DIR, or --no-backup to convert without a copy";
  }
  return "";
}

}  // namespace

std::optional<BatchOptions> parse_batch_options(std::span<const std::string> args,
                                                std::string* problem) {
  BatchOptions options;
  if (args.empty()) {
    *problem = "--batch needs the orders list (ORDERS)";
    return std::nullopt;
  }
  options.orders = args[0];
  Seen seen;
  std::size_t next = 1;
  // Takes the value of the option at `next`; false when there is none.
  const auto value = [&](std::string* into) {
    if (next + 1 >= args.size()) {
      *problem = args[next] + " needs a value";
      return false;
    }
    *into = args[++next];
    return true;
  };
  // Marks `flag`; false when the option was given before.
  const auto once = [&](bool* flag) {
    if (*flag) *problem = args[next] + " is given twice";
    return !std::exchange(*flag, true);
  };
  bool report = false;
  bool dry_run = false;
  bool again = false;
  bool all_files = false;
  bool quiet = false;
  for (; next < args.size() && args[next].starts_with("--"); ++next) {
    const std::string& arg = args[next];
    bool known = true;
    if (arg == "--") {
      ++next;
      break;
    } else if (arg == "--output-dir") {
      known = once(&seen.output_dir) && value(&options.directory);
    } else if (arg == "--in-place") {
      known = once(&seen.in_place);
    } else if (arg == "--backup") {
      known = once(&seen.backup) && value(&options.directory);
    } else if (arg == "--no-backup") {
      known = once(&seen.no_backup);
    } else if (arg == "--jobs") {
      std::string text;
      known = once(&seen.jobs) && value(&text);
      if (known) {
        const std::optional<unsigned> jobs = jobs_number(text);
        if (!jobs) *problem = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs);
        known = jobs.has_value();
        options.jobs = jobs.value_or(0);
      }
    } else if (arg == "--report") {
      std::string path;
      known = once(&report) && value(&path);
      options.report = path;
    } else if (arg == "--dry-run") {
      known = once(&dry_run);
    } else if (arg == "--again") {
      known = once(&again);
    } else if (arg == "--all-files") {
      known = once(&all_files);
    } else if (arg == "--quiet") {
      known = once(&quiet);
    } else {
      *problem = "unknown option '" + arg + "'";
      known = false;
    }
    if (!known) return std::nullopt;
  }
  options.dry_run = dry_run;
  options.again = again;
  options.all_files = all_files;
  options.quiet = quiet;
  if (*problem = target_problem(seen); !problem->empty()) return std::nullopt;
  if (seen.output_dir || seen.backup) {
    if (options.directory.empty()) {
      *problem = (seen.output_dir ? "--output-dir" : "--backup") + std::string(" needs a folder");
      return std::nullopt;
    }
  }
  options.target = seen.output_dir ? BatchOptions::Target::OutputDir
                   : seen.backup   ? BatchOptions::Target::InPlaceBackup
                                   : BatchOptions::Target::InPlace;
  options.paths.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  if (options.paths.empty()) {
    *problem = "--batch needs at least one PATH (a module or a folder)";
    return std::nullopt;
  }
  return options;
}

}  // namespace vandrel

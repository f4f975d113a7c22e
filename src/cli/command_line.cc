// Option parsing and the choice of mode: one table of every option, the
// modes that take it, and what it sets.
#include "cli/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/batch/batch_mode.h"
#include "cli/check_mode.h"
#include "cli/convert_mode.h"
#include "cli/help_text.h"
#include "cli/info_mode.h"
#include "cli/repair_mode.h"
#include "cli/undo_mode.h"
#include "vandrel/version.h"

namespace vandrel {
namespace {

using Mode = CommandLine::Mode;

// A set of modes, one bit each.
using Modes = unsigned;
constexpr Modes bit(Mode mode) { return 1u << static_cast<unsigned>(mode); }
constexpr Modes kEveryMode = ~0u;

// What an option does besides being given.
enum class Sets {
  Mode,        // chooses `chooses`
  Quiet,       // CommandLine::quiet
  Json,        // CommandLine::json
  HealthOnly,  // CommandLine::health_only
  ModeOption,  // a GivenOption, for the mode to read
};

struct OptionRow {
  std::string_view name;
  std::string_view short_name;  // "" for none
  bool takes_value;
  Sets sets;
  Modes modes;  // the modes that take it
  Mode chooses = Mode::Convert;
};

constexpr Modes kBatch = bit(Mode::Batch);
constexpr Modes kRepair = bit(Mode::Repair);
constexpr Modes kBatchRepair = bit(Mode::BatchRepair);
// A batch, converting or repairing.
constexpr Modes kBatches = kBatch | kBatchRepair;

// Every option. A mode's option is taken alone in its mode, with help and
// version, which win over every other mode.
constexpr OptionRow kOptions[] = {
    {"--help", "-h", false, Sets::Mode, kEveryMode, Mode::Help},
    {"--version", "", false, Sets::Mode, kEveryMode, Mode::Version},
    {"--info", "", false, Sets::Mode, kEveryMode, Mode::Info},
    {"--check", "", false, Sets::Mode, kEveryMode, Mode::Check},
    {"--batch", "", false, Sets::Mode, kEveryMode, Mode::Batch},
    {"--repair", "", false, Sets::Mode, kEveryMode, Mode::Repair},
    {"--undo", "", false, Sets::Mode, kEveryMode, Mode::Undo},
    {"--quiet", "-q", false, Sets::Quiet, kEveryMode},
    {"--json", "", false, Sets::Json, bit(Mode::Info) | bit(Mode::Check) | kRepair},
    {"--health-only", "", false, Sets::HealthOnly, bit(Mode::Info)},
    {"--output-dir", "", true, Sets::ModeOption, kBatches},
    {"--in-place", "", false, Sets::ModeOption, kBatches},
    {"--backup", "", true, Sets::ModeOption, kBatches},
    {"--no-backup", "", false, Sets::ModeOption, kBatches},
    {"--jobs", "", true, Sets::ModeOption, kBatches | bit(Mode::Info)},
    {"--dry-run", "", false, Sets::ModeOption, kBatches},
    {"--again", "", false, Sets::ModeOption, kBatches},
    {"--report", "", true, Sets::ModeOption, kBatches},
    {"--all-files", "", false, Sets::ModeOption, kBatches | bit(Mode::Info)},
    {"--restore", "", true, Sets::ModeOption, kBatch},
    {"--list-beside", "", false, Sets::ModeOption, kBatch},
    {"--receipt", "", true, Sets::ModeOption, kRepair},
    {"--only", "", true, Sets::ModeOption, kRepair | kBatchRepair},
    {"--also", "", true, Sets::ModeOption, kRepair | kBatchRepair},
};

// The names of a comma-separated list, appended to *names.
void add_list_names(const std::string& list, std::vector<std::string>* names) {
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    names->push_back(list.substr(start, comma - start));
  }
  names->push_back(list.substr(start));
}

// A repair's options, taken out of the mode's options as given.
void take_repair_options(CommandLine* line) {
  std::vector<GivenOption> others;
  for (GivenOption& option : line->mode_options) {
    if (option.name == "--receipt") {
      line->receipt = option.value;
    } else if (option.name == "--only" || option.name == "--also") {
      add_list_names(option.value, option.name == "--only" ? &line->only : &line->also);
    } else {
      others.push_back(std::move(option));
    }
  }
  line->mode_options = std::move(others);
}

const OptionRow* option_named(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (name == row.name || (!row.short_name.empty() && name == row.short_name)) return &row;
  }
  return nullptr;
}

// The option that chooses `mode`; the two, for a batch repair.
std::string_view mode_option(Mode mode) {
  if (mode == Mode::BatchRepair) return "--batch --repair";
  for (const OptionRow& row : kOptions) {
    if (row.sets == Sets::Mode && row.chooses == mode) return row.name;
  }
  return "";
}

// "--info or --check", "--info, --check or --repair": the options of the
// modes in `modes`.
std::string modes_text(Modes modes) {
  std::vector<std::string_view> names;
  for (const OptionRow& row : kOptions) {
    if (row.sets == Sets::Mode && (modes & bit(row.chooses)) != 0) names.push_back(row.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Reads leading options from left to right into a CommandLine, takes the rest as operands, checks
// that they fit together, and then runs the chosen mode. Parsing prints nothing: what is wrong is
// kept as text in `problem`, and run_command_line refuses the command before any mode starts if
// that text is set. The mode is settled by precedence as the options are read, with help above
// version and both above the others.
bool is_option(const std::string& arg) {
  return arg.starts_with("--") || arg == "-h" || arg == "-q";
}

bool is_program_mode(Mode mode) { return mode == Mode::Help || mode == Mode::Version; }

// The mode that `mode` makes when `chosen` was chosen before it: --batch
// and --repair together repair a collection; two other modes cannot be
// combined.
std::optional<Mode> combined(Mode chosen, Mode mode) {
  if (chosen == mode) return mode;
  if (((bit(chosen) | bit(mode)) & ~(kBatch | kRepair | kBatchRepair)) == 0) {
    return Mode::BatchRepair;
  }
  return std::nullopt;
}

// Chooses `mode`, named `name`; two modes other than help and version
// cannot be combined, but for a batch repair's.
void choose(Mode mode, std::string_view name, std::optional<Mode>* chosen, CommandLine* line) {
  if (mode == Mode::Help || (mode == Mode::Version && line->mode != Mode::Help)) {
    line->mode = mode;
    return;
  }
  if (*chosen) {
    if (const std::optional<Mode> both = combined(**chosen, mode)) {
      mode = *both;
    } else if (line->problem.empty()) {
      line->problem =
          std::string(mode_option(**chosen)) + " and " + std::string(name) + " cannot be combined";
    }
  }
  *chosen = mode;
  if (!is_program_mode(line->mode)) line->mode = mode;
}

std::string count_problem(std::string_view expected, std::size_t got) {
  return "expected " + std::string(expected) + ", got " + std::to_string(got);
}

// Why an option of a batch conversion or a single repair has no place in a
// batch repair, which has what it asks for otherwise; "" for the others.
std::string_view batch_repair_reason(std::string_view name) {
  if (name == "--receipt" || name == "--json") {
    return "a batch repair writes each module's receipt in its report (--report FILE)";
  }
  if (name == "--list-beside") return "a repair reads no orders list";
  if (name == "--restore") {
    return "vandrel --batch --restore BACKUP_DIR puts back the originals that a repair kept too";
  }
  return "";
}

// The problem of an option that the chosen mode does not take, or "".
std::string misplaced(const CommandLine& line, const std::vector<const OptionRow*>& given) {
  if (is_program_mode(line.mode)) return "";
  for (const OptionRow* row : given) {
    if ((row->modes & bit(line.mode)) == 0) {
      std::string problem = std::string(row->name) + " goes with " + modes_text(row->modes);
      if (const std::string_view reason = batch_repair_reason(row->name);
          line.mode == Mode::BatchRepair && !reason.empty()) {
        problem += " alone: " + std::string(reason);
      }
      return problem;
    }
  }
  return "";
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  std::optional<Mode> chosen;
  std::vector<const OptionRow*> given;
  bool options_ended = false;
  for (std::size_t next = 0; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (options_ended || !is_option(arg)) {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = option_named(name);
    // The first problem is told; the rest is read for the mode it names.
    if (row == nullptr || (equals != std::string::npos && !row->takes_value)) {
      if (line.problem.empty()) line.problem = "unknown option '" + arg + "'";
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (row->takes_value) {
      if (next + 1 >= args.size()) {
        if (line.problem.empty()) line.problem = std::string(row->name) + " needs a value";
        continue;
      }
      value = args[++next];
    }
    given.push_back(row);
    switch (row->sets) {
      case Sets::Mode:
        choose(row->chooses, row->name, &chosen, &line);
        break;
      case Sets::Quiet:
        line.quiet = true;
        break;
      case Sets::Json:
        line.json = true;
        break;
      case Sets::HealthOnly:
        line.health_only = true;
        break;
      case Sets::ModeOption:
        line.mode_options.push_back({std::string(row->name), std::move(value)});
        break;
    }
  }
  if (!line.problem.empty()) return line;
  if (line.problem = misplaced(line, given); !line.problem.empty()) return line;
  if (line.mode == Mode::Info && line.operands.empty()) {
    line.problem = count_problem("at least 1 argument (MODULE...)", 0);
  } else if (line.mode == Mode::Check && line.operands.size() != 2 && line.operands.size() != 3) {
    line.problem = count_problem("2 or 3 arguments (SOURCE [OUTPUT] ORDERS)", line.operands.size());
  } else if (line.mode == Mode::Repair && line.operands.size() != 2) {
    line.problem = count_problem("2 arguments (SOURCE OUTPUT)", line.operands.size());
  } else if (line.mode == Mode::Undo && line.operands.size() != 2 && line.operands.size() != 3) {
    line.problem = count_problem("2 or 3 arguments (RECEIPT FILE [OUTPUT])", line.operands.size());
  }
  if (line.mode == Mode::Repair || line.mode == Mode::BatchRepair) take_repair_options(&line);
  return line;
}

ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console) {
  const CommandLine line = parse_command_line(args);
  if (!line.problem.empty()) {
    // A batch's standard output holds its summary alone.
    if (line.mode == Mode::Batch || line.mode == Mode::BatchRepair) {
      return refuse_usage(line.problem, line.mode, console);
    }
    return refuse_command_line(line.problem, line.mode, console);
  }
  console.set_quiet(line.quiet);
  switch (line.mode) {
    case Mode::Help:
      console.print(help_text());
      return ExitStatus::Success;
    case Mode::Version:
      console.print("vandrel " VANDREL_VERSION "\n");
      return ExitStatus::Success;
    case Mode::Info:
      return run_info_mode(line.operands, line.mode_options, {line.json, line.health_only},
                           console);
    case Mode::Check:
      return run_check_mode(line.operands, line.json, console);
    case Mode::Batch:
    case Mode::BatchRepair:
      return run_batch_mode(line, console);
    case Mode::Repair:
      return run_repair_mode(line, console);
    case Mode::Undo:
      return run_undo_mode(line.operands, console);
    case Mode::Convert:
      break;
  }
  return run_converter(line.operands, console);
}

ExitStatus finish_standard_output(ExitStatus status, DescriptorConsole& console) {
  const std::string& failure = console.close_output();
  if (failure.empty()) return status;
  console.error("standard output: " + failure);
  return status == ExitStatus::Success ? ExitStatus::OutputCreateFailed : status;
}

}  // namespace vandrel

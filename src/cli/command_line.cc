// Option parsing and the choice of mode.
#include "cli/command_line.h"

#ifndef _WIN32
#include "cli/batch/batch_mode.h"
#endif
#include "cli/check_mode.h"
#include "cli/help_text.h"
#include "cli/info_mode.h"
#include "cli/convert_mode.h"
#include "cli/repair_mode.h"
#include "cli/undo_mode.h"
#include "vandrel/version.h"

namespace vandrel {
namespace {

bool is_option(const std::string& arg) {
  return arg.starts_with("--") || arg == "-h" || arg == "-q";
}

// The option that chooses `mode`.
std::string mode_option(CommandLine::Mode mode) {
  switch (mode) {
    case CommandLine::Mode::Info:
      return "--info";
    case CommandLine::Mode::Check:
      return "--check";
    case CommandLine::Mode::Repair:
      return "--repair";
    case CommandLine::Mode::Undo:
      return "--undo";
    default:
      break;
  }
  return "--batch";
}

// Chooses `mode`; the inspection, repair and undo modes exclude each other.
void choose(CommandLine::Mode mode, CommandLine* line) {
  const auto inspects = [](CommandLine::Mode m) {
    return m == CommandLine::Mode::Info || m == CommandLine::Mode::Check;
  };
  const auto exclusive = [&inspects](CommandLine::Mode m) {
    return inspects(m) || m == CommandLine::Mode::Repair || m == CommandLine::Mode::Undo;
  };
  if (inspects(mode) && inspects(line->mode) && line->mode != mode) {
    line->problem = "--info and --check cannot be combined";
  } else if (exclusive(mode) && exclusive(line->mode) && line->mode != mode) {
    line->problem = mode_option(line->mode) + " and " + mode_option(mode) + " cannot be combined";
  }
  // Help and version win over everything else.
  if (line->mode != CommandLine::Mode::Help && line->mode != CommandLine::Mode::Version) {
    line->mode = mode;
  }
}

// Applies one option; false when it is not known.
bool apply_option(const std::string& arg, CommandLine* line) {
  if (arg == "--help" || arg == "-h") {
    line->mode = CommandLine::Mode::Help;
  } else if (arg == "--version") {
    if (line->mode != CommandLine::Mode::Help) line->mode = CommandLine::Mode::Version;
  } else if (arg == "--info") {
    choose(CommandLine::Mode::Info, line);
  } else if (arg == "--check") {
    choose(CommandLine::Mode::Check, line);
  } else if (arg == "--repair") {
    choose(CommandLine::Mode::Repair, line);
  } else if (arg == "--undo") {
    choose(CommandLine::Mode::Undo, line);
  } else if (arg == "--json") {
    line->json = true;
  } else if (arg == "--health-only") {
    line->health_only = true;
  } else if (arg == "--quiet" || arg == "-q") {
    line->quiet = true;
  } else {
    return false;
  }
  return true;
}

// The names of a comma-separated list.
std::vector<std::string> list_names(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    names.push_back(list.substr(start, comma - start));
  }
  names.push_back(list.substr(start));
  return names;
}

// Applies an option that takes the argument after it, at args[*next];
// false when args[*next] is no such option. Moves *next to the value.
bool apply_valued_option(std::span<const std::string> args, std::size_t* next, CommandLine* line) {
  const std::string& arg = args[*next];
  if (arg != "--receipt" && arg != "--only" && arg != "--also") return false;
  if (*next + 1 == args.size()) {
    line->problem = arg + " needs a value";
    return true;
  }
  const std::string& value = args[++*next];
  if (arg == "--receipt") {
    line->receipt = value;
  } else {
    std::vector<std::string>& names = arg == "--only" ? line->only : line->also;
    for (std::string& name : list_names(value)) names.push_back(std::move(name));
  }
  return true;
}

std::string count_problem(std::string_view expected, std::size_t got) {
  return "expected " + std::string(expected) + ", got " + std::to_string(got);
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  std::size_t next = 0;
  for (; next < args.size() && is_option(args[next]); ++next) {
    if (args[next] == "--") {
      ++next;
      break;
    }
    if (args[next] == "--batch") {
      if (line.mode == CommandLine::Mode::Info || line.mode == CommandLine::Mode::Check) {
        line.problem = "--batch cannot be combined with --info or --check";
      } else if (line.mode == CommandLine::Mode::Repair || line.mode == CommandLine::Mode::Undo) {
        line.problem = "--batch cannot be combined with " + mode_option(line.mode);
      }
      choose(CommandLine::Mode::Batch, &line);
      ++next;
      break;
    }
    if (apply_valued_option(args, &next, &line)) {
      if (!line.problem.empty()) return line;
      continue;
    }
    if (!apply_option(args[next], &line)) {
      line.problem = "unknown option '" + args[next] + "'";
      return line;
    }
  }
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  if (!line.problem.empty()) return line;
  const bool repairs = line.mode == CommandLine::Mode::Repair;
  if (line.json &&
      (line.mode == CommandLine::Mode::Convert || line.mode == CommandLine::Mode::Batch ||
       line.mode == CommandLine::Mode::Undo)) {
    line.problem = "--json goes with --info, --check or --repair";
  } else if (!repairs && line.receipt && line.mode != CommandLine::Mode::Help &&
             line.mode != CommandLine::Mode::Version) {
    line.problem = "--receipt goes with --repair";
  } else if (!repairs && (!line.only.empty() || !line.also.empty()) &&
             line.mode != CommandLine::Mode::Help && line.mode != CommandLine::Mode::Version) {
    line.problem = "--only and --also go with --repair";
  } else if (repairs && line.operands.size() != 2) {
    line.problem = count_problem("2 arguments (SOURCE OUTPUT)", line.operands.size());
  } else if (line.mode == CommandLine::Mode::Undo && line.operands.size() != 2 &&
             line.operands.size() != 3) {
    line.problem = count_problem("2 or 3 arguments (RECEIPT FILE [OUTPUT])", line.operands.size());
  } else if (line.health_only && line.mode != CommandLine::Mode::Info &&
             line.mode != CommandLine::Mode::Help && line.mode != CommandLine::Mode::Version) {
    line.problem = "--health-only goes with --info";
  } else if (line.mode == CommandLine::Mode::Info && line.operands.empty()) {
    line.problem = count_problem("at least 1 argument (MODULE...)", 0);
  } else if (line.mode == CommandLine::Mode::Check && line.operands.size() != 2 &&
             line.operands.size() != 3) {
    line.problem = count_problem("2 or 3 arguments (SOURCE [OUTPUT] ORDERS)", line.operands.size());
  }
  return line;
}

ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console) {
  const CommandLine line = parse_command_line(args);
  if (!line.problem.empty()) return refuse_command_line(line.problem, line.mode, console);
  console.set_quiet(line.quiet);
  switch (line.mode) {
    case CommandLine::Mode::Help:
      console.print(help_text());
      return ExitStatus::Success;
    case CommandLine::Mode::Version:
      console.print("vandrel " VANDREL_VERSION "\n");
      return ExitStatus::Success;
    case CommandLine::Mode::Info:
      return run_info_mode(line.operands, {line.json, line.health_only}, console);
    case CommandLine::Mode::Check:
      return run_check_mode(line.operands, line.json, console);
    case CommandLine::Mode::Repair:
      return run_repair_mode(line, console);
    case CommandLine::Mode::Undo:
      return run_undo_mode(line.operands, console);
    case CommandLine::Mode::Batch:
#ifdef _WIN32
      // The journal, backups and folder identities are written for POSIX
      // systems alone so far.
      return refuse_command_line("--batch is not built for Windows yet", CommandLine::Mode::Batch,
                                 console);
#else
      return run_batch_mode(line.operands, line.quiet, console);
#endif
    case CommandLine::Mode::Convert:
      break;
  }
  return run_converter(line.operands, console);
}

}  // namespace vandrel

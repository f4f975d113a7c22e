// Option parsing and the choice of mode.
#include "cli/command_line.h"

#include "cli/batch/batch_mode.h"
#include "cli/check_mode.h"
#include "cli/help_text.h"
#include "cli/info_mode.h"
#include "cli/convert_mode.h"
#include "vandrel/version.h"

namespace vandrel {
namespace {

bool is_option(const std::string& arg) {
  return arg.starts_with("--") || arg == "-h" || arg == "-q";
}

// Chooses `mode`; an inspection mode excludes the other one.
void choose(CommandLine::Mode mode, CommandLine* line) {
  const auto inspects = [](CommandLine::Mode m) {
    return m == CommandLine::Mode::Info || m == CommandLine::Mode::Check;
  };
  if (inspects(mode) && inspects(line->mode) && line->mode != mode) {
    line->problem = "--info and --check cannot be combined";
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
      }
      choose(CommandLine::Mode::Batch, &line);
      ++next;
      break;
    }
    if (!apply_option(args[next], &line)) {
      line.problem = "unknown option '" + args[next] + "'";
      return line;
    }
  }
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  if (!line.problem.empty()) return line;
  if (line.json &&
      (line.mode == CommandLine::Mode::Convert || line.mode == CommandLine::Mode::Batch)) {
    line.problem = "--json goes with --info or --check";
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
    case CommandLine::Mode::Batch:
      return run_batch_mode(line.operands, line.quiet, console);
    case CommandLine::Mode::Convert:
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

// Option parsing and the choice of mode.
#include "driver/command_line.h"

#include "driver/check_mode.h"
#include "driver/help_text.h"
#include "driver/info_mode.h"
#include "driver/run_converter.h"
#include "driver/version.h"

namespace vandrel {
namespace {

// Turns the arguments into a mode, a quiet flag and operands, then runs what they ask for. A
// leading --info or --check is dispatched directly and never reaches the parser. Otherwise options
// are read up to the first operand, and "--" counts as an option here so that the loop can see it
// and stop. A lone "-" is an operand.
bool is_option(const std::string& arg) { return arg.starts_with("--") || arg == "-h"; }

// Applies one option; false when it is not known.
bool apply_option(const std::string& arg, CommandLine* line) {
  if (arg == "--help" || arg == "-h") {
    // A later mode option replaces an earlier one: "--version --help" shows the help.
    line->mode = CommandLine::Mode::Help;
  } else if (arg == "--version") {
    line->mode = CommandLine::Mode::Version;
  } else if (arg == "--quiet") {
    line->quiet = true;
  } else {
    return false;
  }
  return true;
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
    if (!apply_option(args[next], &line)) {
      // Operands stay empty on this path, so the caller must check unknown_option before it uses
      // the rest.
      line.unknown_option = args[next];
      return line;
    }
  }
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return line;
}

ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console) {
  // Local hook for the info branch until the parser dispatches these modes.
  if (!args.empty() && (args[0] == "--info" || args[0] == "--check")) {
    // --json counts only directly after the mode word: "--check --json a b" leaves a and b, while
    // "--check a --json b" leaves three arguments and is refused below.
    const bool json = args.size() > 1 && args[1] == "--json";
    const auto rest = args.subspan(json ? 2 : 1);
    if (args[0] == "--info") return run_info_mode(rest, json, console);
    if (rest.size() != 2) return ExitStatus::InvalidParameterCount;
    return run_check_mode(rest[0], rest[1], json, console);
  }
  const CommandLine line = parse_command_line(args);
  // Tested before the mode, so "--help --bogus" is refused and prints no help.
  if (!line.unknown_option.empty()) {
    return refuse_command_line("unknown option '" + line.unknown_option + "'", console);
  }
  switch (line.mode) {
    case CommandLine::Mode::Help:
      console.print(help_text());
      return ExitStatus::Success;
    case CommandLine::Mode::Version:
      console.print("vandrel " VANDREL_VERSION "\n");
      return ExitStatus::Success;
    case CommandLine::Mode::Convert:
      break;
  }
  console.set_quiet(line.quiet);
  return run_converter(line.operands, console);
}

}  // namespace vandrel

// Option parsing and the choice of mode.
#include "driver/command_line.h"

#include "driver/help_text.h"
#include "driver/run_converter.h"
#include "driver/version.h"

namespace vandrel {
namespace {

bool is_option(const std::string& arg) { return arg.starts_with("--") || arg == "-h"; }

// Applies one option; false when it is not known.
bool apply_option(const std::string& arg, CommandLine* line) {
  if (arg == "--help" || arg == "-h") {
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
      line.unknown_option = args[next];
      return line;
    }
  }
  line.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return line;
}

ExitStatus run_command_line(std::span<const std::string> args, DescriptorConsole& console) {
  const CommandLine line = parse_command_line(args);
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

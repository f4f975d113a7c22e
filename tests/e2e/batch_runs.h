// What the batch suites share: the targets a run is given, signals pinned
// at system calls by strace, the report's lines, and the temporary files
// of the safe write that a run left.
#ifndef VANDREL_TESTS_E2E_BATCH_RUNS_H_
#define VANDREL_TESTS_E2E_BATCH_RUNS_H_

#include <signal.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tree_snapshot.h"
#include "vandrel_cli.h"

namespace vandrel::testing {

#ifdef _WIN32
// Named by the cases of stops by strace, which skip on Windows.
constexpr int SIGKILL = 9;
#endif

enum class Target {
  OutputDir,
  Backup,        // the backup folder beside the modules: backups are links
  CopiedBackup,  // on another file system: backups are copies
  NoBackup,
};

// The arguments that choose `target`, with `backup` as the backup folder.
inline std::vector<std::string> target_args(Target target, const std::string& backup = "backup") {
  switch (target) {
    case Target::OutputDir:
      return {"--output-dir", "out"};
    case Target::Backup:
    case Target::CopiedBackup:
      return {"--in-place", "--backup", backup};
    case Target::NoBackup:
      break;
  }
  return {"--in-place", "--no-backup"};
}

inline std::string target_name(Target target) {
  switch (target) {
    case Target::OutputDir:
      return "OutputDir";
    case Target::Backup:
      return "InPlaceWithBackup";
    case Target::CopiedBackup:
      return "InPlaceWithBackupElsewhere";
    case Target::NoBackup:
      break;
  }
  return "InPlaceWithoutBackup";
}

// The temporary files of the safe write left anywhere below `root`.
inline std::vector<std::string> leftover_temporaries(const std::filesystem::path& root) {
  std::vector<std::string> found;
  const std::regex pattern("\\.vandrel-[A-Za-z0-9]{6}");
  for (const auto& [path, state] : snapshot(root)) {
    if (std::regex_match(std::filesystem::path(path).filename().string(), pattern)) {
      found.push_back(path);
    }
  }
  return found;
}

// A report line with its surrogate escapes made %XX, for a parser that
// takes no lone surrogates.
inline nlohmann::json parse_report_line(std::string line) {
  for (std::size_t at; (at = line.find("\\udc")) != std::string::npos;) line.replace(at, 4, "%");
  return nlohmann::json::parse(line);
}

inline std::vector<nlohmann::json> report_lines(const std::filesystem::path& path) {
  const tools::Bytes bytes = read_file(path);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<nlohmann::json> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(parse_report_line(text.substr(start, end - start)));
  }
  return lines;
}

inline const std::string kRenames = "rename,renameat,renameat2";

// A launcher that has strace deliver `signal` (SIGINT, SIGTERM or SIGKILL)
// at the `when`-th call, from 1, of the system calls `calls`.
inline std::vector<std::string> pinned(const std::string& calls, int when, int signal) {
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGKILL";
  return {"strace",
          "-f",
          "-qq",
          "-o",
          "/dev/null",
          "-e",
          "trace=" + calls,
          "-e",
          "inject=" + calls + ":signal=" + name + ":when=" + std::to_string(when)};
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_E2E_BATCH_RUNS_H_

// Times whole commands over alternating runs, so that a noisy machine slows
// every command alike: prints each command's median wall time, its median
// paired ratio first / this per round (median) and its peak resident set
// size as the kernel reports it. A command given --fresh PATH has PATH
// removed before each of its runs (untimed), so it always makes a new file.
// With --each DIR, a round runs every command once on each file of DIR, a
// process per file, the commands' order turning from file to file; "{}" in
// a command stands for the file, and the times are those of a round over
// the files' count, the time per file.
// Usage: time_runs ROUNDS [--each DIR] NAME [--fresh PATH] COMMAND... [:: NAME ...]...
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::string fresh;  // removed before each run when not empty
  std::vector<std::string> argv;
  std::vector<double> seconds;  // per round
  long peak_rss_kib = 0;
};

// The command's words with "{}" standing for `file`.
std::vector<std::string> words_for(const Command& command, const std::string& file) {
  std::vector<std::string> words = command.argv;
  for (std::string& word : words) {
    if (const std::size_t at = word.find("{}"); at != std::string::npos) word.replace(at, 2, file);
  }
  return words;
}

// Runs the command once on `file` with its output and error stream
// discarded, adding its time to the round's; returns false if it did not
// exit with status 0.
bool run_once(Command& command, const std::string& file) {
  std::vector<std::string> words = words_for(command, file);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (!command.fresh.empty()) unlink(command.fresh.c_str());
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  command.seconds.back() += std::chrono::duration<double>(end - start).count();
  command.peak_rss_kib = std::max(command.peak_rss_kib, usage.ru_maxrss);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

// The regular files of `directory`, sorted.
std::vector<std::string> files_of(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    std::puts(
        "usage: time_runs ROUNDS [--each DIR] NAME [--fresh PATH] COMMAND... [:: NAME ...]...");
    return 1;
  }
  const int rounds = std::atoi(argv[1]);
  int first_word = 2;
  std::vector<std::string> files = {""};
  if (std::string(argv[2]) == "--each" && argc > 4) {
    files = files_of(argv[3]);
    first_word = 4;
  }
  std::vector<Command> commands(1);
  for (int i = first_word; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "::") {
      commands.emplace_back();
    } else if (commands.back().name.empty()) {
      commands.back().name = word;
    } else if (word == "--fresh" && commands.back().argv.empty() && i + 1 < argc) {
      commands.back().fresh = argv[++i];
    } else {
      commands.back().argv.push_back(word);
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (Command& command : commands) command.seconds.push_back(0);
    for (std::size_t f = 0; f < files.size(); ++f) {
      // Alternate the order so no command always runs on a warm or cold cache.
      for (std::size_t k = 0; k < commands.size(); ++k) {
        Command& command = commands[(k + static_cast<std::size_t>(round) + f) % commands.size()];
        if (!run_once(command, files[f])) {
          std::printf("%s failed%s%s\n", command.name.c_str(), files[f].empty() ? "" : " on ",
                      files[f].c_str());
          return 1;
        }
      }
    }
    for (Command& command : commands) command.seconds.back() /= static_cast<double>(files.size());
  }
  if (files.size() > 1)
    std::printf("%zu files, one process per file and command; times per file\n", files.size());
  std::printf("%d rounds\n%-20s %12s %16s %14s\n", rounds, "command", "median ms", "first / this",
              "peak RSS KiB");
  for (const Command& command : commands) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      ratios.push_back(commands[0].seconds[static_cast<std::size_t>(round)] /
                       command.seconds[static_cast<std::size_t>(round)]);
    }
    std::printf("%-20s %12.3f %16.3f %14ld\n", command.name.c_str(), median(command.seconds) * 1000,
                median(ratios), command.peak_rss_kib);
  }
  return 0;
}

// Where a run's messages go: the standard-output text that scripts parse,
// and the error-stream lines (reasons and warnings) meant for people.
#ifndef VANDREL_DRIVER_CONSOLE_H_
#define VANDREL_DRIVER_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

class Console {
 public:
  virtual ~Console() = default;
  // Standard output, exactly as given.
  virtual void print(std::string_view text) = 0;
  // Something the run ignores or changes silently; the run goes on.
  virtual void warning(std::string_view text) = 0;
  // Why the run failed, after its failure message; may span lines.
  virtual void error(std::string_view text) = 0;
};

// The process's standard output and error descriptors: warnings and errors
// as "vandrel: warning: TEXT" and "vandrel: TEXT" lines. Each message is
// written at once, unbuffered, so the log of a run that is killed shows how
// far it got.
class DescriptorConsole final : public Console {
 public:
  explicit DescriptorConsole(bool quiet = false) : quiet_(quiet) {}

  // Warnings off (--quiet); errors are always shown.
  void set_quiet(bool quiet) { quiet_ = quiet; }

  void print(std::string_view text) override;
  void warning(std::string_view text) override;
  void error(std::string_view text) override;

 private:
  bool quiet_;
};

// Keeps what was printed, for runs held in memory and for tests.
class CapturedConsole final : public Console {
 public:
  void print(std::string_view text) override { out.append(text); }
  void warning(std::string_view text) override { warnings.emplace_back(text); }
  void error(std::string_view text) override { errors.emplace_back(text); }

  std::string out;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
};

}  // namespace vandrel

#endif  // VANDREL_DRIVER_CONSOLE_H_

// Where a run's messages go: the standard-output text that scripts parse,
// and the error-stream lines (reasons, hints and warnings) meant for people.
#ifndef VANDREL_REPORT_CONSOLE_H_
#define VANDREL_REPORT_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

class Console {
 public:
  virtual ~Console() = default;
  // Standard output, exactly as given.
  virtual void print(std::string_view text) = 0;
  // The error-stream lines each take one line of text, which may hold any
  // bytes: a console that shows them escapes them (see escaped_text.h).
  // Something the run ignores or changes silently; the run goes on.
  virtual void warning(std::string_view text) = 0;
  // Why the run failed, after its failure message.
  virtual void error(std::string_view text) = 0;
  // Advice that follows an error (what would work, the usage), shown as a
  // line of its own.
  virtual void hint(std::string_view text) = 0;
};

// Keeps what was printed, for runs held in memory and for tests.
class CapturedConsole final : public Console {
 public:
  void print(std::string_view text) override { out.append(text); }
  void warning(std::string_view text) override { warnings.emplace_back(text); }
  void error(std::string_view text) override { errors.emplace_back(text); }
  void hint(std::string_view text) override { hints.emplace_back(text); }

  std::string out;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<std::string> hints;
};

}  // namespace vandrel

#endif  // VANDREL_REPORT_CONSOLE_H_

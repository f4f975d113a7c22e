// The command line's console: the process's standard output and error
// descriptors, written unbuffered.
#ifndef VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_
#define VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_

#include <string>
#include <string_view>

#include "report/console.h"

namespace vandrel {

// The process's standard output and error descriptors: warnings, errors
// and hints as "vandrel: warning: TEXT", "vandrel: TEXT" and "TEXT" lines,
// with every byte of TEXT outside printable ASCII escaped, so that no name,
// list line or module byte reaches a terminal as a control code. Each
// message is written at once, unbuffered, so the log of a run that is
// killed shows how far it got.
class DescriptorConsole final : public Console {
 public:
  explicit DescriptorConsole(bool quiet = false) : quiet_(quiet) {}

  // Warnings off (--quiet); errors and hints are always shown.
  void set_quiet(bool quiet) { quiet_ = quiet; }
  // From here on, what print() is given goes to the error stream, for a run
  // whose standard output receives the module itself; there --quiet
  // silences it too.
  void print_to_error_stream();

  void print(std::string_view text) override;
  void warning(std::string_view text) override;
  void error(std::string_view text) override;
  void hint(std::string_view text) override;

  // Empty while every write to standard output went through; else the
  // words for the first error, after which nothing more is written there.
  const std::string& output_failure() const { return output_failure_; }
  // REQUIRES: nothing is printed after
  // Closes standard output and returns output_failure(), set by the close
  // when it fails.
  const std::string& close_output();

  // Whether the error stream is a terminal, where a line can be redrawn.
  bool error_stream_is_terminal() const;
  // REQUIRES: error_stream_is_terminal()
  // Redraws the error stream's last line as `text` (empty clears it), with
  // no line feed, so that the next redraw or message takes its place.
  void redraw_line(std::string_view text);

 private:
  bool quiet_;
  bool print_to_error_stream_ = false;
  std::string output_failure_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_

// The command line's console: the process's standard output and error
// descriptors, written unbuffered.
#ifndef VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_
#define VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_

#include <string_view>

#include "pipeline/console.h"

namespace vandrel {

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

  // Whether the error stream is a terminal, where a line can be redrawn.
  bool error_stream_is_terminal() const;
  // REQUIRES: error_stream_is_terminal()
  // Redraws the error stream's last line as `text` (empty clears it), with
  // no line feed, so that the next redraw or message takes its place.
  void redraw_line(std::string_view text);

 private:
  bool quiet_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_DESCRIPTOR_CONSOLE_H_

// A conversion's inputs as the command line names them: the source module
// file and the orders list below the current directory.
#ifndef VANDREL_CLI_FILE_INPUTS_H_
#define VANDREL_CLI_FILE_INPUTS_H_

#include <memory>
#include <string>
#include <utility>

#include "cli/os/source_stream.h"
#include "pipeline/conversion_run.h"
#include "report/console.h"

namespace vandrel {

class FileInputs final : public RunInputs {
 public:
  // REQUIRES: the source, list and OUTPUT names outlive the inputs
  // `output_operand` is the OUTPUT the command line names, which the user
  // may have given in the place of ORDERS; null when it names none.
  // `output_path` is where a conversion streamed from a file goes
  // (cli/os/source_stream.h), written as write_output writes it with
  // `standard_output_free`; empty for a run that writes nothing.
  FileInputs(const std::string& source_path, const std::string& orders_name,
             const std::string* output_operand, std::string output_path = {},
             bool standard_output_free = false)
      : source_path_(source_path),
        orders_name_(orders_name),
        output_operand_(output_operand),
        output_path_(std::move(output_path)),
        standard_output_free_(standard_output_free) {}

  std::string_view module_name() const override { return source_path_; }
  std::string_view orders_name() const override { return orders_name_; }
  std::string_view module_list_advice() const override;
  // A regular file is streamed: only its head is loaded here. Anything else
  // is loaded whole.
  Outcome load_module(std::optional<ModuleImage>* image) override;
  ModuleStream* module_stream() override { return stream_.get(); }
  // Looks the list up as open_orders_list does, with its hints. Where the
  // command line names an OUTPUT, a list that cannot be opened while its
  // name looks like a module's, or while OUTPUT holds an orders list, gets
  // the hint that OUTPUT and ORDERS may be swapped.
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

  // REQUIRES: the run streamed
  // Completes the output (SourceStream::finish_output).
  Outcome finish_output() { return stream_->finish_output(); }

 private:
  const std::string& source_path_;
  // What tells that OUTPUT and ORDERS were swapped, or "".
  std::string swap_evidence() const;

  const std::string& orders_name_;
  const std::string* output_operand_;
  std::string output_path_;
  bool standard_output_free_;
  std::unique_ptr<SourceStream> stream_;  // a regular file, once loaded
};

// Says on `console`'s error stream that the module is read from standard
// input, and how to end it, when `source_path` is "-" and standard input is
// a terminal, so that a run waiting for the user's input does not look
// stuck.
void announce_terminal_source(const std::string& source_path, Console& console);

}  // namespace vandrel

#endif  // VANDREL_CLI_FILE_INPUTS_H_

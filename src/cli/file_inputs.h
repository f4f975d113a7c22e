// A conversion's inputs as the command line names them: the source module
// file and the orders list below the current directory.
#ifndef VANDREL_CLI_FILE_INPUTS_H_
#define VANDREL_CLI_FILE_INPUTS_H_

#include <memory>
#include <string>
#include <utility>

#include "cli/os/source_stream.h"
#include "pipeline/conversion_run.h"

namespace vandrel {

class FileInputs final : public RunInputs {
 public:
  // Whether the command line also names an OUTPUT, which the user may have
  // given in the place of ORDERS.
  enum class Operands { WithoutOutput, WithOutput };

  // REQUIRES: the source and list names outlive the inputs
  // `output_path` is where a conversion streamed from a file goes
  // (cli/os/source_stream.h), written as write_output writes it with
  // `standard_output_free`; empty for a run that writes nothing.
  FileInputs(const std::string& source_path, const std::string& orders_name, Operands operands,
             std::string output_path = {}, bool standard_output_free = false)
      : source_path_(source_path),
        orders_name_(orders_name),
        operands_(operands),
        output_path_(std::move(output_path)),
        standard_output_free_(standard_output_free) {}

  std::string_view module_name() const override { return source_path_; }
  std::string_view orders_name() const override { return orders_name_; }
  std::string_view module_list_advice() const override;
  // A regular file is streamed: only its head is loaded here. Anything else
  // is loaded whole.
  Outcome load_module(std::optional<ModuleImage>* image) override;
  ModuleStream* module_stream() override { return stream_.get(); }
  // Looks the list up below the current directory. A name starting with /
  // or ~ (on Windows also a drive letter or \\) that fails gets a hint that
  // lists are looked up there, with the relative name that reaches the file
  // it names, when that file exists.
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

  // REQUIRES: the run streamed
  // Completes the output (SourceStream::finish_output).
  Outcome finish_output() { return stream_->finish_output(); }

 private:
  const std::string& source_path_;
  const std::string& orders_name_;
  Operands operands_;
  std::string output_path_;
  bool standard_output_free_;
  std::unique_ptr<SourceStream> stream_;  // a regular file, once loaded
};

}  // namespace vandrel

#endif  // VANDREL_CLI_FILE_INPUTS_H_

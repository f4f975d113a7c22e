// A conversion's inputs as the command line names them: the source module
// file and the orders list below the current directory.
#ifndef VANDREL_CLI_FILE_INPUTS_H_
#define VANDREL_CLI_FILE_INPUTS_H_

#include <string>

#include "cli/os/source_stream.h"
#include "pipeline/conversion_run.h"

namespace vandrel {

class FileInputs final : public RunInputs {
 public:
  // REQUIRES: the source and list names outlive the inputs
  // `output_path` is where a streamed conversion goes (cli/os/source_stream.h);
  // empty for a run that writes nothing.
  FileInputs(const std::string& source_path, const std::string& orders_name,
             const std::string& output_path = {})
      : source_path_(source_path), orders_name_(orders_name), stream_(source_path, output_path) {}

  std::string_view module_name() const override { return source_path_; }
  std::string_view orders_name() const override { return orders_name_; }
  // A regular file is streamed: only its head is loaded here. Anything else
  // is loaded whole.
  Outcome load_module(std::optional<ModuleImage>* image) override;
  ModuleStream* module_stream() override { return stream_.is_open() ? &stream_ : nullptr; }
  // Looks the list up below the current directory; an absolute name gets a
  // hint that it is looked up there too.
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

  // REQUIRES: the run streamed
  // Completes the output (SourceStream::finish_output).
  Outcome finish_output(Console& console) { return stream_.finish_output(console); }

 private:
  const std::string& source_path_;
  const std::string& orders_name_;
  SourceStream stream_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_FILE_INPUTS_H_

// A conversion's inputs as the command line names them: the source module
// file and the orders list below the current directory.
#ifndef VANDREL_CLI_FILE_INPUTS_H_
#define VANDREL_CLI_FILE_INPUTS_H_

#include <string>

#include "pipeline/conversion_run.h"

namespace vandrel {

class FileInputs final : public RunInputs {
 public:
  // REQUIRES: both names outlive the inputs
  FileInputs(const std::string& source_path, const std::string& orders_name)
      : source_path_(source_path), orders_name_(orders_name) {}

  std::string_view module_name() const override { return source_path_; }
  std::string_view orders_name() const override { return orders_name_; }
  Outcome load_module(std::optional<ModuleImage>* image) override;
  // Looks the list up below the current directory; an absolute name gets a
  // hint that it is looked up there too.
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

 private:
  const std::string& source_path_;
  const std::string& orders_name_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_FILE_INPUTS_H_

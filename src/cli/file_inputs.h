// A conversion's inputs as the command line names them: the source module
// file and the orders list below the current directory.
#ifndef VANDREL_CLI_FILE_INPUTS_H_
#define VANDREL_CLI_FILE_INPUTS_H_

#include <string>

#include "pipeline/conversion_run.h"

namespace vandrel {

class FileInputs final : public RunInputs {
 public:
  // Whether the command line also names an OUTPUT, which the user may have
  // given in the place of ORDERS.
  enum class Operands { WithoutOutput, WithOutput };

  // REQUIRES: both names outlive the inputs
  FileInputs(const std::string& source_path, const std::string& orders_name, Operands operands)
      : source_path_(source_path), orders_name_(orders_name), operands_(operands) {}

  std::string_view module_name() const override { return source_path_; }
  std::string_view orders_name() const override { return orders_name_; }
  std::string_view module_list_advice() const override;
  Outcome load_module(std::optional<ModuleImage>* image) override;
  // Looks the list up below the current directory. A name starting with /
  // or ~ (on Windows also a drive letter or \\) that fails gets a hint that
  // lists are looked up there, with the relative name that reaches the file
  // it names, when that file exists.
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

 private:
  const std::string& source_path_;
  const std::string& orders_name_;
  Operands operands_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_FILE_INPUTS_H_

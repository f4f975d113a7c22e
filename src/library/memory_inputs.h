// A run's module and orders list handed over in memory, for the public
// calls that run a conversion.
#ifndef VANDREL_LIBRARY_MEMORY_INPUTS_H_
#define VANDREL_LIBRARY_MEMORY_INPUTS_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "pipeline/conversion_run.h"

namespace vandrel {

// The module has no name, so its refusals are not prefixed with one. The
// bytes and texts are borrowed: they must outlive the inputs.
class MemoryInputs final : public RunInputs {
 public:
  MemoryInputs(std::span<const std::uint8_t> module, std::string_view orders_text,
               std::string_view orders_name)
      : module_(module), orders_text_(orders_text), orders_name_(orders_name) {}

  std::string_view module_name() const override { return {}; }
  std::string_view orders_name() const override { return orders_name_; }
  Outcome load_module(std::optional<ModuleImage>* image) override;
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

 private:
  std::span<const std::uint8_t> module_;
  std::string_view orders_text_;
  std::string_view orders_name_;
};

}  // namespace vandrel

#endif  // VANDREL_LIBRARY_MEMORY_INPUTS_H_

// The orders list of a batch: read once, validated for every channel count
// before any module is touched, and handed to each module's run from
// memory, so that every module is converted by the same list.
#ifndef VANDREL_CLI_BATCH_BATCH_LIST_H_
#define VANDREL_CLI_BATCH_BATCH_LIST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/console.h"
#include "pipeline/conversion_run.h"

namespace vandrel {

class BatchList {
 public:
  // How the list's name leads to its file.
  enum class Lookup {
    AsOrders,  // as every mode looks ORDERS up (open_orders_list)
    AsFound,   // as a path, for a file the run found (--list-beside)
  };

  // Reads the list `path`, found as `lookup` says, and validates it for
  // each channel count a module can have. The warnings that every count
  // gets are printed on `console` at once. Fails, without printing the
  // failure, as open_orders_list does, and with OrdersInvalid when no
  // channel count can use it, after printing the widest count's warnings.
  static Outcome read(const std::string& path, Lookup lookup, Console& console,
                      std::optional<BatchList>* list);

  const std::string& name() const { return name_; }
  std::string_view text() const { return text_; }

  // True when `finding`, about the list, was printed before the run, for
  // every module.
  bool printed_before(const Finding& finding) const;

 private:
  BatchList(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

  std::string name_;
  std::string text_;
  Findings printed_;
};

// One module's inputs in a batch: the module read from `load_path` (the
// module itself, or its backup when a run is finished from it) and named
// `module_path`; the list from memory.
class BatchInputs final : public RunInputs {
 public:
  // REQUIRES: the paths and the list outlive the inputs
  BatchInputs(const std::string& module_path, const std::string& load_path, const BatchList& list)
      : module_path_(module_path), load_path_(load_path), list_(list) {}

  std::string_view module_name() const override { return module_path_; }
  std::string_view orders_name() const override { return list_.name(); }
  Outcome load_module(std::optional<ModuleImage>* image) override;
  Outcome open_orders(std::optional<OrdersListReader>* reader) override;

 private:
  const std::string& module_path_;
  const std::string& load_path_;
  const BatchList& list_;
};

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_LIST_H_

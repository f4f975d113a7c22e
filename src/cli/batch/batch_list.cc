// Reading the list with the orders list reader, and validating it with the
// run's own step once per channel count.
#include "cli/batch/batch_list.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cli/os/orders_list_file.h"
#include "cli/os/source_file.h"
#include "module/pattern_grid.h"

namespace vandrel {
namespace {

constexpr int kCounts = kMaxChannels - kMinChannels + 1;

// What the run's orders step gives for one channel count.
struct CountCheck {
  Outcome outcome;
  std::vector<std::string> warnings;
};

CountCheck check_for(BatchInputs& inputs, int channels) {
  CapturedConsole console;
  std::optional<OrdersListReader> reader;
  ConversionOrders orders;
  CountCheck check;
  check.outcome = read_orders(inputs, channels, console, &reader, &orders);
  check.warnings = std::move(console.warnings);
  return check;
}

bool holds(const std::vector<std::string>& warnings, const std::string& warning) {
  return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
}

}  // namespace

Outcome BatchList::read(const std::string& path, Console& console, std::optional<BatchList>* list) {
  std::optional<OrdersListReader> reader;
  std::string why;
  const OrdersListFile::OpenResult opened = OrdersListFile::open(path, &reader, &why);
  if (opened != OrdersListFile::OpenResult::Opened) {
    return Outcome::failure(opened == OrdersListFile::OpenResult::NoMemory
                                ? ExitStatus::SystemError
                                : ExitStatus::OrdersOpenFailed,
                            "cannot open conversion orders list '" + path + "': " + why);
  }
  BatchList read(path, std::string(reader->text()));
  reader.reset();
  const std::string no_module;
  BatchInputs inputs(no_module, no_module, read);
  std::array<CountCheck, kCounts> checks;
  bool usable = false;
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    CountCheck& check = checks[static_cast<std::size_t>(channels - kMinChannels)];
    check = check_for(inputs, channels);
    usable = usable || check.outcome.ok();
  }
  if (!usable) {
    CountCheck& widest = checks.back();
    for (const std::string& warning : widest.warnings) console.warning(warning);
    return widest.outcome;
  }
  for (const std::string& warning : checks.front().warnings) {
    bool everywhere = true;
    for (const CountCheck& check : checks)
      everywhere = everywhere && holds(check.warnings, warning);
    if (!everywhere || read.printed_.contains(warning)) continue;
    console.warning(warning);
    read.printed_.insert(warning);
  }
  list->emplace(std::move(read));
  return Outcome::success();
}

bool BatchList::is_about_the_list(std::string_view warning) const {
  return warning.starts_with(name_) && warning.substr(name_.size()).starts_with(':');
}

Outcome BatchInputs::load_module(std::optional<ModuleImage>* image) {
  return load_source_image(load_path_, image);
}

Outcome BatchInputs::open_orders(std::optional<OrdersListReader>* reader) {
  reader->emplace(OrdersListReader::from_text(list_.text()));
  return Outcome::success();
}

}  // namespace vandrel

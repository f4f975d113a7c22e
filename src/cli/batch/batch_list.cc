// Reading the list with the orders list reader, and validating it with the
// run's own step once per channel count.
#include "cli/batch/batch_list.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cli/orders_list_lookup.h"
#include "cli/os/source_file.h"
#include "module/pattern_grid.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// Both ends count, hence the + 1; the result for a channel count sits at index `channels -
// kMinChannels`.
constexpr int kCounts = kMaxChannels - kMinChannels + 1;

// What the run's orders step gives for one channel count.
struct CountCheck {
  Outcome outcome;
  Findings findings;
};

// Runs the orders step for one channel count and keeps its outcome and findings; the reader and
// the orders it fills are dropped on return.
CountCheck check_for(BatchInputs& inputs, int channels) {
  std::optional<OrdersListReader> reader;
  ConversionOrders orders;
  CountCheck check;
  check.outcome = load_orders(inputs, channels, &reader, &orders, &check.findings);
  return check;
}

bool holds(const Findings& findings, const Finding& finding) {
  return std::find(findings.begin(), findings.end(), finding) != findings.end();
}

}  // namespace

Outcome BatchList::read(const std::string& path, Lookup lookup, Console& console,
                        std::optional<BatchList>* list) {
  std::optional<OrdersListReader> reader;
  if (Outcome opened = lookup == Lookup::AsOrders ? open_orders_list(path, &reader)
                                                  : open_found_list(path, &reader);
      !opened.ok()) {
    return opened;
  }
  // The text is copied out first, since the reader is let go on the next line.
  BatchList read(path, std::string(reader->text()));
  reader.reset();
  // A named string, because BatchInputs keeps references to its paths; it stays empty as only the
  // list is loaded here.
  const std::string no_module;
  BatchInputs inputs(no_module, no_module, read);
  std::array<CountCheck, kCounts> checks;
  bool usable = false;
  for (int channels = kMinChannels; channels <= kMaxChannels; ++channels) {
    CountCheck& check = checks[static_cast<std::size_t>(channels - kMinChannels)];
    check = check_for(inputs, channels);
    // One channel count that can use the list is enough to go on.
    usable = usable || check.outcome.ok();
  }
  const RunNames names{{}, read.name_};
  if (!usable) {
    // The last entry is that of kMaxChannels; no outcome was ok, so the one returned is a failure.
    CountCheck& widest = checks.back();
    for (const Finding& finding : widest.findings) console.warning(finding_text(finding, names));
    return widest.outcome;
  }
  // A finding that every count gives is also among the first count's, so going through those alone
  // misses none.
  for (const Finding& finding : checks.front().findings) {
    bool everywhere = true;
    for (const CountCheck& check : checks)
      everywhere = everywhere && holds(check.findings, finding);
    // One that some count lacks is not printed or recorded here, so `printed_before` is false for
    // it; the second test keeps a repeated finding from being printed twice.
    if (!everywhere || holds(read.printed_, finding)) continue;
    console.warning(finding_text(finding, names));
    read.printed_.push_back(finding);
  }
  // Moved only now, as `inputs` refers to `read` and the loop above still adds to it.
  list->emplace(std::move(read));
  return Outcome::success();
}

bool BatchList::printed_before(const Finding& finding) const { return holds(printed_, finding); }

Outcome BatchInputs::load_module(std::optional<ModuleImage>* image) {
  return load_source_image(load_path_, image);
}

// Each call makes a new reader from the text in memory, so the file is not read again and this
// step reports no failure.
Outcome BatchInputs::open_orders(std::optional<OrdersListReader>* reader) {
  reader->emplace(OrdersListReader::from_text(list_.text()));
  return Outcome::success();
}

}  // namespace vandrel

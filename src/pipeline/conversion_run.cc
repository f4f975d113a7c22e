// The run sequence: each step with its console lines, and the one failure
// procedure that releases what is held and reports.
#include "pipeline/conversion_run.h"

#include <algorithm>

#include "pipeline/run_messages.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "module/untagged_header.h"
#include "orders/read_conversion_orders.h"
#include "transforms/remap_channels.h"

namespace vandrel {

void release_resources(RunResources& resources) {
  resources.image.reset();
  resources.orders_reader.reset();
}

void report_failure(const Outcome& outcome, Console& console) {
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
}

Outcome name_module(std::string_view module_name, Outcome outcome) {
  if (!module_name.empty()) outcome.reason = std::string(module_name) + ": " + outcome.reason;
  return outcome;
}

namespace {

// The layout and its summary, or why the image is no module.
Outcome layout_of(const ModuleImage& image, Console& console, ModuleLayout* layout) {
  if (!image_holds_header(image)) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            "shorter than a module header: " + std::to_string(image.size()) +
                                " bytes of " + std::to_string(kMinimumImageSize));
  }
  *layout = detect_layout(image);
  console.print(module_summary(*layout));
  if (layout->instruments == kUntaggedInstruments) {
    if (const auto fault = untagged_header_fault(image)) {
      return Outcome::failure(ExitStatus::SourceInvalid,
                              "no format tag and the header is not that of a 15-instrument "
                              "module: " +
                                  describe_fault(*fault));
    }
  }
  if (!image_holds_grid(image, *layout)) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            "the patterns it announces need " + std::to_string(grid_end(*layout)) +
                                " bytes, the file has " + std::to_string(image.size()));
  }
  return Outcome::success();
}

}  // namespace

Outcome describe_module(const ModuleImage& image, std::string_view module_name, Console& console,
                        ModuleLayout* layout) {
  Outcome outcome = layout_of(image, console, layout);
  if (!outcome.ok()) return name_module(module_name, std::move(outcome));
  return outcome;
}

namespace {

// "LIST:LINE: " before what is said about a line of the list.
std::string list_place(std::string_view orders_name, std::uint32_t line) {
  std::string place(orders_name);
  if (line != 0) place += ":" + std::to_string(line);
  return place + ": ";
}

// The list's warnings in line order, and how many were left unsaid.
void print_list_warnings(ListNotes notes, std::string_view orders_name, Console& console) {
  std::vector<ListNote> kept = notes.kept();
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ListNote& a, const ListNote& b) { return a.line < b.line; });
  for (const ListNote& note : kept) console.warning(list_place(orders_name, note.line) + note.text);
  if (notes.dropped() != 0) {
    console.warning(list_place(orders_name, 0) + std::to_string(notes.dropped()) +
                    " more warnings not shown");
  }
}

std::string notes_word(std::uint32_t count) {
  return std::to_string(count) + (count == 1 ? " note" : " notes");
}

// One line per sample whose notes were clamped: how many, to which limit,
// and where the first one is, with the period it had and would have got.
void print_clamp_warnings(const RetuneReport& report, const RateConversion& rate,
                          Console& console) {
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleRetuneCounts& counts = report.samples[static_cast<std::size_t>(sample)];
    if (counts.clamped() == 0) continue;
    std::string text = "sample " + std::to_string(sample) + ": ";
    if (counts.clamped_low != 0) {
      text += notes_word(counts.clamped_low) + " raised to min_per " + std::to_string(rate.min_per);
    }
    if (counts.clamped_high != 0) {
      if (counts.clamped_low != 0) text += " and ";
      text += notes_word(counts.clamped_high) + " lowered to max_per " + std::to_string(rate.max_per);
    }
    text += "; first at pattern " + std::to_string(counts.first_clamp_row / kRowsPerPattern) +
            ", row " + std::to_string(counts.first_clamp_row % kRowsPerPattern) + ", channel " +
            std::to_string(counts.first_clamp_channel + 1) + " (period " +
            std::to_string(counts.first_clamp_period) + " retuned to " +
            std::to_string(counts.first_clamp_retuned) + ")";
    console.warning(text);
  }
}

}  // namespace

void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, Console& console, RetuneReport* retune) {
  // Retuning first: it counts channels as they are stored in the source.
  if (orders.rate_conversion.active) {
    console.print(kConvertingPeriods);
    retune_periods(image, layout, orders.rate_conversion, retune);
    console.print(retune->out_of_limits ? kPeriodsOutOfLimits : kPeriodsDone);
    print_clamp_warnings(*retune, orders.rate_conversion, console);
  }
  if (orders.channel_conversion.active) {
    console.print(kChannelSwap);
    remap_channels(image, layout, orders.channel_conversion);
    console.print(kChannelSwapDone);
  }
}

Outcome read_orders(RunInputs& inputs, int channels, Console& console,
                    std::optional<OrdersListReader>* reader, ConversionOrders* orders) {
  if (Outcome opened = inputs.open_orders(reader); !opened.ok()) return opened;
  ListNotes warnings;
  const std::optional<OrdersProblem> problem =
      validate_conversion_orders(**reader, channels, orders, &warnings);
  print_list_warnings(std::move(warnings), inputs.orders_name(), console);
  if (problem) {
    return Outcome::failure(ExitStatus::OrdersInvalid,
                            list_place(inputs.orders_name(), problem->line) + problem->describe());
  }
  reader->reset();
  return Outcome::success();
}

namespace {

// The steps after loading; on failure the caller releases and reports.
Outcome convert_loaded(RunInputs& inputs, Console& console, ConversionRun* run) {
  ModuleImage& image = *run->resources.image;
  ConvertedModule& converted = run->converted;
  if (Outcome described = describe_module(image, inputs.module_name(), console, &converted.layout);
      !described.ok()) {
    return described;
  }
  if (Outcome read = read_orders(inputs, converted.layout.channels, console,
                                 &run->resources.orders_reader, &converted.orders);
      !read.ok()) {
    return read;
  }
  console.print(kOrdersLoaded);
  apply_conversions(image, converted.layout, converted.orders, console, &converted.retune);
  return Outcome::success();
}

// Loads the module and, when asked, keeps a copy of it as loaded.
Outcome load(RunInputs& inputs, bool keep_source, Console& console, ConversionRun* run) {
  if (Outcome loaded = inputs.load_module(&run->resources.image); !loaded.ok()) return loaded;
  console.print(kSourceLoaded);
  if (!keep_source) return Outcome::success();
  ModuleImage copy;
  if (!ModuleImage::copy_of(run->resources.image->all(), &copy)) {
    return Outcome::failure(ExitStatus::SystemError, "no memory for a copy of '" +
                                                         std::string(inputs.module_name()) +
                                                         "' to compare the conversion with");
  }
  run->source = std::move(copy);
  return Outcome::success();
}

}  // namespace

Outcome run_conversion(RunInputs& inputs, bool keep_source, Console& console,
                       ConversionRun* run) {
  // Scripts match the banner as it stands; it is kept on purpose.
  console.print(kBanner);
  Outcome outcome = load(inputs, keep_source, console, run);
  if (outcome.ok()) outcome = convert_loaded(inputs, console, run);
  if (!outcome.ok()) {
    release_resources(run->resources);
    run->source.reset();
    report_failure(outcome, console);
  }
  return outcome;
}

}  // namespace vandrel

// Description and conversion of an image in memory, with the console lines
// of each step.
#include "driver/conversion_steps.h"

#include <algorithm>

#include "driver/run_messages.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "module/untagged_header.h"
#include "orders/read_conversion_orders.h"
#include "transforms/period_table.h"
#include "transforms/remap_channels.h"
#include "transforms/retune_by_method.h"
#include "transforms/retune_notes.h"

namespace vandrel {

void report_failure(const Outcome& outcome, Console& console) {
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
}

Outcome describe_module(const ModuleImage& image, Console& console, ModuleLayout* layout) {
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

// "min_per 54" when a clamped note gets the limit itself, else the period
// it gets: the notes method's nearest table note within the limit.
std::string limit_text(std::string_view name, std::int32_t limit, std::int32_t written) {
  std::string text = std::string(name) + " " + std::to_string(limit);
  return written == limit ? text : std::to_string(written) + ", the nearest note within " + text;
}

// One line per sample whose notes were clamped: how many, to which limit,
// and where the first one is, with the period it had and would have got.
void print_clamp_warnings(const RetuneReport& report, const RateConversion& rate,
                          Console& console) {
  std::int32_t raised_to = rate.min_per;
  std::int32_t lowered_to = rate.max_per;
  if (rate.method == RetuneMethod::Notes) {
    const NoteRange allowed = notes_within(rate);
    raised_to = table_period(allowed.highest);
    lowered_to = table_period(allowed.lowest);
  }
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleRetuneCounts& counts = report.samples[static_cast<std::size_t>(sample)];
    if (counts.clamped() == 0) continue;
    std::string text = "sample " + std::to_string(sample) + ": ";
    if (counts.clamped_low != 0) {
      text += notes_word(counts.clamped_low) + " raised to " +
              limit_text("min_per", rate.min_per, raised_to);
    }
    if (counts.clamped_high != 0) {
      if (counts.clamped_low != 0) text += " and ";
      text += notes_word(counts.clamped_high) + " lowered to " +
              limit_text("max_per", rate.max_per, lowered_to);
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
  if (const RateConversion& rate = orders.rate_conversion; rate.active) {
    console.print(kConvertingPeriods);
    std::vector<std::string> warnings;
    retune_by_method(image, layout, rate, retune, &warnings);
    console.print(retune->out_of_limits ? kPeriodsOutOfLimits : kPeriodsDone);
    print_clamp_warnings(*retune, rate, console);
    for (const std::string& warning : warnings) console.warning(warning);
  }
  if (orders.channel_conversion.active) {
    console.print(kChannelSwap);
    remap_channels(image, layout, orders.channel_conversion);
    console.print(kChannelSwapDone);
  }
}

Outcome convert_loaded_image(ModuleImage& image, std::string_view orders_name,
                             const OrdersOpener& open_orders,
                             std::optional<OrdersListReader>* orders_reader, Console& console,
                             ConvertedModule* result) {
  if (Outcome described = describe_module(image, console, &result->layout); !described.ok()) {
    return described;
  }
  if (Outcome opened = open_orders(orders_reader); !opened.ok()) return opened;
  ListNotes warnings;
  const std::optional<OrdersProblem> problem = validate_conversion_orders(
      **orders_reader, result->layout.channels, &result->orders, &warnings);
  print_list_warnings(std::move(warnings), orders_name, console);
  if (problem) {
    return Outcome::failure(ExitStatus::OrdersInvalid,
                            list_place(orders_name, problem->line) + problem->describe());
  }
  orders_reader->reset();
  console.print(kOrdersLoaded);
  apply_conversions(image, result->layout, result->orders, console, &result->retune);
  return Outcome::success();
}

}  // namespace vandrel

// Description and conversion of an image in memory, with the console lines
// of each step.
#include "driver/conversion_steps.h"

#include <algorithm>

#include "driver/run_messages.h"
#include "module/foreign_format.h"
#include "module/module_refusal.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "orders/read_conversion_orders.h"
#include "transforms/remap_channels.h"

namespace vandrel {

void report_failure(const Outcome& outcome, Console& console) {
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
}

Outcome describe_module(const ModuleImage& image, Console& console, ModuleLayout* layout) {
  // A refused file is named as what it looks like, when a signature says so.
  const auto refused = [&image](std::string reason) {
    return Outcome::failure(ExitStatus::SourceInvalid, refusal_text(image, std::move(reason)));
  };
  if (!image_holds_header(image)) {
    return refused("shorter than a module header: " + std::to_string(image.size()) + " bytes of " +
                   std::to_string(kMinimumImageSize));
  }
  *layout = detect_layout(image);
  console.print(module_summary(*layout));
  if (std::optional<std::string> reason = refusal_reason(image, *layout)) {
    return refused(std::move(*reason));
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

// The run sequence: each step with its console lines, and the one failure
// procedure that releases what is held and reports.
#include "pipeline/conversion_run.h"

#include <algorithm>

#include "pipeline/run_messages.h"
#include "module/foreign/foreign_format.h"
#include "module/hidden_patterns.h"
#include "analysis/module_info.h"
#include "module/module_refusal.h"
#include "module/module_summary.h"
#include "module/pattern_grid.h"
#include "orders/read_conversion_orders.h"
#include "module/period_table.h"
#include "pipeline/module_as_list.h"
#include "transforms/channel_fates.h"
#include "transforms/remap_channels.h"
#include "transforms/retune_notes.h"

namespace vandrel {

void release_resources(RunResources& resources) {
  resources.image.reset();
  resources.orders_reader.reset();
}

void report_failure(const Outcome& outcome, Console& console) {
  console.print(failure_message(outcome.status));
  console.error(outcome.reason);
  if (!outcome.hint.empty()) console.hint(outcome.hint);
}

Outcome name_module(std::string_view module_name, Outcome outcome) {
  if (!module_name.empty()) outcome.reason = std::string(module_name) + ": " + outcome.reason;
  return outcome;
}

namespace {

// The layout and its summary, or why the image is no module; a refused file
// is named as what it looks like, when a signature says so.
Outcome layout_of(const ModuleImage& image, Console& console, ModuleLayout* layout) {
  const auto refused = [&image](bool tagged, std::string reason) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            refusal_text(image, tagged, std::move(reason)));
  };
  if (!image_holds_header(image)) return refused(false, missing_header_reason(image));
  *layout = detect_layout(image);
  console.print(module_summary(*layout));
  if (std::optional<std::string> reason = refusal_reason(image, *layout)) {
    return refused(layout->instruments == kTaggedInstruments, std::move(*reason));
  }
  return Outcome::success();
}

// What a user should know about the layout before the module is
// converted: where it lies when a container holds it, and the patterns
// left out.
void print_layout_notes(const ModuleLayout& layout, std::string_view module_name,
                        Console& console) {
  const std::string place = module_name.empty() ? "" : std::string(module_name) + ": ";
  if (layout.container != ModuleContainer::None) console.warning(place + container_note(layout));
  if (layout.hidden_patterns != 0) console.warning(place + hidden_patterns_text(layout));
}

}  // namespace

Outcome describe_module(const ModuleImage& image, std::string_view module_name, Console& console,
                        ModuleLayout* layout) {
  Outcome outcome = layout_of(image, console, layout);
  if (!outcome.ok()) return name_module(module_name, std::move(outcome));
  print_layout_notes(*layout, module_name, console);
  return outcome;
}

namespace {

// "LIST:LINE: " before what is said about a line of the list.
std::string list_place(std::string_view orders_name, std::uint32_t line) {
  std::string place(orders_name);
  if (line != 0) place += ":" + std::to_string(line);
  return place + ": ";
}

// The list's warnings in line order, what is said about one line in one
// warning, and how many were left unsaid.
void print_list_warnings(ListNotes notes, std::string_view orders_name, Console& console) {
  std::vector<ListNote> kept = notes.kept();
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ListNote& a, const ListNote& b) { return a.line < b.line; });
  for (std::size_t first = 0; first < kept.size();) {
    std::vector<std::string_view> said = {kept[first].text};
    std::string text = kept[first].text;
    std::size_t next = first + 1;
    for (; next < kept.size() && kept[first].line != 0 && kept[next].line == kept[first].line;
         ++next) {
      if (std::find(said.begin(), said.end(), kept[next].text) != said.end()) continue;
      said.push_back(kept[next].text);
      text += "; " + kept[next].text;
    }
    console.warning(list_place(orders_name, kept[first].line) + text);
    first = next;
  }
  if (notes.dropped() != 0) {
    console.warning(list_place(orders_name, 0) + std::to_string(notes.dropped()) +
                    " more warnings not shown");
  }
}

// "1", "1 and 2", "1, 2 and 3": channels counted from 1.
std::string channel_numbers(const std::vector<int>& channels) {
  std::string text;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if (i != 0) text += i + 1 == channels.size() ? " and " : ", ";
    text += std::to_string(channels[i] + 1);
  }
  return text;
}

// One warning for the source channels that the remap leaves out or copies
// into several output channels: the list may say what was meant, but a
// file converted in place keeps no trace of a dropped channel.
void print_channel_fates(const ChannelConversion& channel, int channels,
                         std::string_view orders_name, Console& console) {
  const ChannelFates fates = channel_fates(channel, channels);
  std::vector<std::string> parts;
  if (!fates.dropped.empty()) {
    parts.push_back((fates.dropped.size() == 1 ? "channel " : "channels ") +
                    channel_numbers(fates.dropped) + " of the source " +
                    (fates.dropped.size() == 1 ? "is" : "are") + " dropped");
  }
  for (const int source : fates.duplicated) {
    const int takers = fates.takers[static_cast<std::size_t>(source)];
    parts.push_back("channel " + std::to_string(source + 1) + " is used " +
                    (takers == 2 ? "twice" : std::to_string(takers) + " times"));
  }
  if (parts.empty()) return;
  std::string text = list_place(orders_name, 0) + parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) text += "; " + parts[i];
  console.warning(text);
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
      text += notes_text(counts.clamped_low) + " raised to " +
              limit_text("min_per", rate.min_per, raised_to);
    }
    if (counts.clamped_high != 0) {
      if (counts.clamped_low != 0) text += " and ";
      text += notes_text(counts.clamped_high) + " lowered to " +
              limit_text("max_per", rate.max_per, lowered_to);
    }
    text += "; first at " + cell_place_text(counts.first_clamp_row, counts.first_clamp_channel) +
            " (period " +
            std::to_string(counts.first_clamp_period) + " retuned to " +
            std::to_string(counts.first_clamp_retuned) + ")";
    console.warning(text);
  }
}

}  // namespace

GridConversion::GridConversion(ModuleImage& header, const ModuleLayout& layout,
                               const ConversionOrders& orders)
    : rate_(orders.rate_conversion), remap_(orders.channel_conversion) {
  if (rate_.active) retune_.emplace(header, layout, rate_);
}

void GridConversion::convert(const GridBlock& block) {
  // Retuning first: it counts channels as they are stored in the source.
  if (retune_) retune_->retune(block);
  if (remap_.active) remap_channels(*block.image, block.layout, remap_);
}

void GridConversion::report(const ModuleImage& header, Console& console,
                            RetuneReport* retune) const {
  if (retune_) {
    console.print(kConvertingPeriods);
    std::vector<std::string> warnings;
    retune_->finish(header, retune, &warnings);
    console.print(retune->out_of_limits ? kPeriodsOutOfLimits : kPeriodsDone);
    print_clamp_warnings(*retune, rate_, console);
    for (const std::string& warning : warnings) console.warning(warning);
  }
  if (remap_.active) {
    console.print(kChannelSwap);
    console.print(kChannelSwapDone);
  }
}

void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, Console& console, RetuneReport* retune) {
  GridConversion conversion(image, layout, orders);
  conversion.convert(whole_grid(image, layout));
  conversion.report(image, console, retune);
}

Outcome read_orders(RunInputs& inputs, int channels, Console& console,
                    std::optional<OrdersListReader>* reader, ConversionOrders* orders) {
  if (Outcome opened = inputs.open_orders(reader); !opened.ok()) return opened;
  // Read as a list, a module gives a warning for nearly every "line".
  if (looks_like_module((*reader)->text())) {
    std::string reason =
        list_place(inputs.orders_name(), 0) + "looks like a module, not an orders list";
    if (const std::string_view advice = inputs.module_list_advice(); !advice.empty()) {
      reason += ": " + std::string(advice);
    }
    return Outcome::failure(ExitStatus::OrdersInvalid, std::move(reason));
  }
  ListNotes warnings;
  const std::optional<OrdersProblem> problem =
      validate_conversion_orders(**reader, channels, orders, &warnings);
  print_list_warnings(std::move(warnings), inputs.orders_name(), console);
  if (problem) {
    return Outcome::failure(ExitStatus::OrdersInvalid,
                            list_place(inputs.orders_name(), problem->line) + problem->describe());
  }
  if (orders->channel_conversion.active) {
    print_channel_fates(orders->channel_conversion, channels, inputs.orders_name(), console);
  }
  reader->reset();
  return Outcome::success();
}

namespace {

// The grid goes through the conversions in blocks of whole patterns that
// fit in this many bytes (one pattern at least): small enough to stay in a
// core's second-level cache.
constexpr std::size_t kBlockBytes = 256 * 1024;

Outcome no_memory_for(std::string_view what, RunInputs& inputs) {
  return Outcome::failure(ExitStatus::SystemError, "no memory for " + std::string(what) + " of '" +
                                                       std::string(inputs.module_name()) + "'");
}

// Makes *head, the head of the stream's module, hold its first `count`
// bytes, reading those it lacks.
Outcome hold_first(RunInputs& inputs, ModuleStream& stream, std::size_t count, ModuleImage* head) {
  if (head->held() >= count) return Outcome::success();
  ModuleImage longer;
  if (!ModuleImage::allocate_head(count, head->size(), &longer)) {
    return no_memory_for("the pattern data", inputs);
  }
  const std::span<const std::uint8_t> held = head->all();
  std::copy(held.begin(), held.end(), longer.all().begin());
  if (Outcome read = stream.read(held.size(), longer.range(held.size(), count - held.size()));
      !read.ok()) {
    return read;
  }
  *head = std::move(longer);
  return Outcome::success();
}

// Converts the module that *head begins, handing the converted header and
// grid to the stream's output and passing the rest on; then prints the
// conversions' lines as apply_conversions does.
Outcome stream_conversions(RunInputs& inputs, ModuleStream& stream, ModuleImage* head,
                           Console& console, ConvertedModule* converted) {
  const ModuleLayout& layout = converted->layout;
  // Bytes between the tag and the pattern data belong to the header.
  if (Outcome held = hold_first(inputs, stream, layout.pattern_data_offset, head); !held.ok()) {
    return held;
  }
  GridConversion conversion(*head, layout, converted->orders);
  if (Outcome written = stream.write(head->range(0, layout.pattern_data_offset)); !written.ok()) {
    return written;
  }
  std::size_t copied_from = layout.pattern_data_offset;
  if (conversion.changes_grid() && layout.patterns > 0) {
    const std::size_t pattern_bytes = kRowsPerPattern * row_size(layout);
    const int block_patterns = static_cast<int>(std::clamp<std::size_t>(
        kBlockBytes / pattern_bytes, 1, static_cast<std::size_t>(layout.patterns)));
    ModuleImage buffer;
    if (!ModuleImage::allocate(static_cast<std::size_t>(block_patterns) * pattern_bytes, &buffer)) {
      return no_memory_for("the pattern data", inputs);
    }
    GridBlock block{&buffer, layout, 0, {}};
    block.layout.pattern_data_offset = 0;
    for (int first = 0; first < layout.patterns; first += block_patterns) {
      block.layout.patterns = std::min(block_patterns, layout.patterns - first);
      const std::span<std::uint8_t> bytes =
          buffer.range(0, static_cast<std::size_t>(block.layout.patterns) * pattern_bytes);
      if (Outcome read = stream.read(
              layout.pattern_data_offset + static_cast<std::size_t>(first) * pattern_bytes, bytes);
          !read.ok()) {
        return read;
      }
      const ChannelSamples remembered = remembered_after(block);
      conversion.convert(block);
      if (Outcome written = stream.write(bytes); !written.ok()) return written;
      block.first_row += row_count(block.layout);
      block.remembered = remembered;
    }
    copied_from = grid_end(layout);
  }
  if (Outcome passed = stream.pass_rest(copied_from); !passed.ok()) return passed;
  conversion.report(*head, console, &converted->retune);
  return Outcome::success();
}

// A copy of the image as loaded, for the caller to compare the conversion
// with.
Outcome keep_copy(RunInputs& inputs, ConversionRun* run) {
  ModuleImage copy;
  if (!ModuleImage::copy_of(run->resources.image->all(), &copy)) {
    return Outcome::failure(ExitStatus::SystemError, "no memory for a copy of '" +
                                                         std::string(inputs.module_name()) +
                                                         "' to compare the conversion with");
  }
  run->source = std::move(copy);
  return Outcome::success();
}

// What `captured` got, passed on to `console`.
void replay(const CapturedConsole& captured, Console& console) {
  console.print(captured.out);
  for (const std::string& warning : captured.warnings) console.warning(warning);
  for (const std::string& error : captured.errors) console.error(error);
}

// describe_module for the loaded image. A streamed module's head is
// described aside first; when a check asked about bytes past it, the module
// is read whole and described again, and *whole is set.
Outcome describe_loaded(RunInputs& inputs, ModuleStream* stream, Console& console,
                        ConversionRun* run, bool* whole) {
  ModuleImage& image = *run->resources.image;
  ModuleLayout* layout = &run->converted.layout;
  *whole = stream == nullptr;
  if (*whole) return describe_module(image, inputs.module_name(), console, layout);
  CapturedConsole aside;
  Outcome described = describe_module(image, inputs.module_name(), aside, layout);
  if (!image.asked_past_head()) {
    replay(aside, console);
    return described;
  }
  if (Outcome held = hold_first(inputs, *stream, image.size(), &image); !held.ok()) return held;
  *whole = true;
  return describe_module(image, inputs.module_name(), console, layout);
}

// The steps after loading; on failure the caller releases and reports.
Outcome convert_loaded(RunInputs& inputs, bool keep_source, Console& console, ConversionRun* run) {
  ModuleImage& image = *run->resources.image;
  ConvertedModule& converted = run->converted;
  ModuleStream* const stream = inputs.module_stream();
  bool whole = false;
  if (Outcome described = describe_loaded(inputs, stream, console, run, &whole); !described.ok()) {
    return described;
  }
  if (Outcome read = read_orders(inputs, converted.layout.channels, console,
                                 &run->resources.orders_reader, &converted.orders);
      !read.ok()) {
    return read;
  }
  console.print(kOrdersLoaded);
  if (!whole && !keep_source) {
    if (Outcome streamed = stream_conversions(inputs, *stream, &image, console, &converted);
        !streamed.ok()) {
      return streamed;
    }
    run->resources.image.reset();
    run->streamed = true;
    return Outcome::success();
  }
  if (stream != nullptr) {
    // The header and the grid, never the rest, unless it was read whole.
    if (Outcome held = hold_first(inputs, *stream, grid_end(converted.layout), &image);
        !held.ok()) {
      return held;
    }
    if (Outcome kept = keep_copy(inputs, run); !kept.ok()) return kept;
  }
  apply_conversions(*run->resources.image, converted.layout, converted.orders, console,
                    &converted.retune);
  return Outcome::success();
}

// Loads the module and, when asked, keeps a copy of a module loaded whole.
Outcome load(RunInputs& inputs, bool keep_source, Console& console, ConversionRun* run) {
  if (Outcome loaded = inputs.load_module(&run->resources.image); !loaded.ok()) return loaded;
  console.print(kSourceLoaded);
  if (!keep_source || inputs.module_stream() != nullptr) return Outcome::success();
  return keep_copy(inputs, run);
}

}  // namespace

Outcome run_conversion(RunInputs& inputs, bool keep_source, Console& console, ConversionRun* run) {
  // Scripts match the banner as it stands; it is kept on purpose.
  console.print(kBanner);
  Outcome outcome = load(inputs, keep_source, console, run);
  if (outcome.ok()) outcome = convert_loaded(inputs, keep_source, console, run);
  if (!outcome.ok()) {
    release_resources(run->resources);
    run->source.reset();
    report_failure(outcome, console);
  }
  return outcome;
}

}  // namespace vandrel

// The run sequence: each step recorded as it is reached, and the one
// failure procedure that releases what is held.
#include "pipeline/conversion_run.h"

#include <algorithm>

#include "module/play_order.h"
#include "analysis/playing_changes.h"
#include "module/foreign/foreign_format.h"
#include "words/place_text.h"
#include "module/module_refusal.h"
#include "module/pattern_grid.h"
#include "orders/read_conversion_orders.h"
#include "pipeline/module_as_list.h"
#include "transforms/channel_fates.h"
#include "transforms/remap_channels.h"

namespace vandrel {

void release_resources(RunResources& resources) {
  resources.image.reset();
  resources.orders_reader.reset();
}

Outcome name_module(std::string_view module_name, Outcome outcome) {
  if (!module_name.empty()) outcome.reason = std::string(module_name) + ": " + outcome.reason;
  return outcome;
}

namespace {

// The layout, or why the image is no module; a refused file is named as
// what it looks like, when a signature says so.
Outcome layout_of(const ModuleImage& image, std::optional<ModuleLayout>* layout) {
  const auto refused = [&image](bool tagged, std::string reason) {
    return Outcome::failure(ExitStatus::SourceInvalid,
                            refusal_text(image, tagged, std::move(reason)));
  };
  if (!image_holds_header(image)) return refused(false, missing_header_reason(image));
  layout->emplace(detect_layout(image));
  if (std::optional<std::string> reason = refusal_reason(image, **layout)) {
    return refused((*layout)->instruments == kTaggedInstruments, std::move(*reason));
  }
  return Outcome::success();
}

// What a user should know about the layout before the module is
// converted: where it lies when a container holds it, and the patterns
// left out.
Findings layout_findings(const ModuleLayout& layout) {
  Findings findings;
  if (layout.container != ModuleContainer::None) {
    findings.push_back(finding_about(Subject::kModule, InContainer{layout.module_offset}));
  }
  if (layout.hidden_patterns != 0) {
    findings.push_back(finding_about(
        Subject::kModule,
        HiddenPatterns{layout.patterns, layout.patterns + layout.hidden_patterns - 1}));
  }
  return findings;
}

}  // namespace

Outcome describe_module(const ModuleImage& image, std::string_view module_name,
                        ModuleDescription* description) {
  Outcome outcome = layout_of(image, &description->layout);
  if (!outcome.ok()) return name_module(module_name, std::move(outcome));
  description->findings = layout_findings(*description->layout);
  return outcome;
}

namespace {

// The list's notes in line order, what is said about one line in one
// finding, each thing once, and how many were left unsaid.
void add_list_notes(ListNotes notes, Findings* findings) {
  std::vector<ListNote> kept = notes.kept();
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ListNote& a, const ListNote& b) { return a.line < b.line; });
  for (std::size_t first = 0; first < kept.size();) {
    ListLineNotes line{kept[first].line, {kept[first].text}};
    std::size_t next = first + 1;
    for (; next < kept.size() && kept[first].line != 0 && kept[next].line == kept[first].line;
         ++next) {
      if (std::find(line.texts.begin(), line.texts.end(), kept[next].text) != line.texts.end()) {
        continue;
      }
      line.texts.push_back(kept[next].text);
    }
    findings->push_back(finding_about(Subject::kList, std::move(line)));
    first = next;
  }
  if (notes.dropped() != 0) {
    findings->push_back(finding_about(Subject::kList, ListNotesNotShown{notes.dropped()}));
  }
}

// The source channels that the remap leaves out or copies into several
// output channels: the list may say what was meant, but a file converted
// in place keeps no trace of a dropped channel.
void add_channel_fates(const ChannelConversion& channel, int channels, Findings* findings) {
  const ChannelFates fates = channel_fates(channel, channels);
  if (fates.dropped.empty() && fates.duplicated.empty()) return;
  RemapFates found{fates.dropped, {}};
  for (const int source : fates.duplicated) {
    found.duplicated.push_back({source, fates.takers[static_cast<std::size_t>(source)]});
  }
  findings->push_back(finding_about(Subject::kList, std::move(found)));
}

}  // namespace

GridConversion::GridConversion(ModuleImage& header, const ModuleLayout& layout,
                               const ConversionOrders& orders)
    : rate_(orders.rate_conversion), remap_(orders.channel_conversion) {
  if (!rate_.active) return;
  positions_ = song_positions(header, layout);
  retune_.emplace(header, layout, rate_);
}

void GridConversion::follow_song(const ModuleImage& grid, const ModuleLayout& layout) {
  samples_.emplace(grid, layout, positions_, rate_);
}

void GridConversion::convert(const GridBlock& block) {
  // Retuning first: it counts channels as they are stored in the source.
  if (retune_) {
    const bool by_song = rate_.sample_order == SampleOrder::Song;
    if (by_song) samples_->lend(block);
    retune_->retune(block);
    if (by_song) samples_->take_back(block);
  }
  if (remap_.active) remap_channels(*block.image, block.layout, remap_);
}

void GridConversion::finish(const ModuleImage& header, RunReport* report,
                            RetuneReport* retune) const {
  if (retune_) {
    retune_->finish(header, retune, &report->conversion_findings);
    report->retuned_out_of_limits = retune->out_of_limits;
    for (Finding& finding : samples_->findings()) {
      report->conversion_findings.push_back(std::move(finding));
    }
  }
  report->remapped = remap_.active;
}

void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, RunReport* report, RetuneReport* retune) {
  GridConversion conversion(image, layout, orders);
  if (conversion.follows_song()) conversion.follow_song(image, layout);
  conversion.convert(whole_grid(image, layout));
  conversion.finish(image, report, retune);
}

Outcome load_orders(RunInputs& inputs, int channels, std::optional<OrdersListReader>* reader,
                    ConversionOrders* orders, Findings* findings) {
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
  ListNotes notes;
  const std::optional<OrdersProblem> problem =
      validate_conversion_orders(**reader, channels, orders, &notes);
  add_list_notes(std::move(notes), findings);
  if (problem) {
    return Outcome::failure(ExitStatus::OrdersInvalid,
                            list_place(inputs.orders_name(), problem->line) + problem->describe());
  }
  if (orders->channel_conversion.active) {
    add_channel_fates(orders->channel_conversion, channels, findings);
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

// *copy: the first `count` bytes of the image, as the head of a module of its
// size.
Outcome keep_head(RunInputs& inputs, const ModuleImage& image, std::size_t count,
                  ModuleImage* copy) {
  if (!ModuleImage::allocate_head(count, image.size(), copy)) {
    return no_memory_for("a copy of the pattern data", inputs);
  }
  const std::span<const std::uint8_t> kept = image.range(0, count);
  std::copy(kept.begin(), kept.end(), copy->all().begin());
  return Outcome::success();
}

// *before: the header and grid of the module that `image` holds before its
// conversion, for the output to be set against; left empty when the list
// converts nothing, so that the output is the source itself.
Outcome keep_source_grid(RunInputs& inputs, const ModuleImage& image,
                         const ConvertedModule& converted, std::optional<ModuleImage>* before) {
  const ConversionOrders& orders = converted.orders;
  if (!orders.rate_conversion.active && !orders.channel_conversion.active) {
    return Outcome::success();
  }
  return keep_head(inputs, image, grid_end(converted.layout), &before->emplace());
}

// Adds to *report what the conversion changed in how players play the
// module, `source` being the header and grid before it.
void add_playing_changes(const ModuleImage& source, const ModuleImage& output,
                         const ConvertedModule& converted, RunReport* report) {
  for (Finding& finding : playing_changes(source, output, converted.layout, converted.orders)) {
    Findings& step = std::holds_alternative<UnchangedCopy>(finding.values)
                         ? report->copy_findings
                         : report->conversion_findings;
    step.push_back(std::move(finding));
  }
}

// Hands the header and the converted grid to the stream's output, the grid
// read from the stream in blocks of whole patterns; the header goes with the
// first block, in one write. Each converted block is copied into *head too,
// which holds the header and the grid.
Outcome stream_grid(RunInputs& inputs, ModuleStream& stream, const ModuleLayout& layout,
                    GridConversion& conversion, ModuleImage* head) {
  const std::size_t header_bytes = layout.pattern_data_offset;
  const std::size_t pattern_bytes = kRowsPerPattern * row_size(layout);
  const int block_patterns = static_cast<int>(std::clamp<std::size_t>(
      kBlockBytes / pattern_bytes, 1, static_cast<std::size_t>(layout.patterns)));
  ModuleImage buffer;
  if (!ModuleImage::allocate(
          header_bytes + static_cast<std::size_t>(block_patterns) * pattern_bytes, &buffer)) {
    return no_memory_for("the pattern data", inputs);
  }
  const std::span<const std::uint8_t> header = head->range(0, header_bytes);
  std::copy(header.begin(), header.end(), buffer.all().begin());
  GridBlock block{&buffer, layout, 0, {}};
  for (int first = 0; first < layout.patterns; first += block_patterns) {
    block.layout.patterns = std::min(block_patterns, layout.patterns - first);
    const std::size_t in_buffer = block.layout.pattern_data_offset;
    const std::size_t at = header_bytes + static_cast<std::size_t>(first) * pattern_bytes;
    const std::span<std::uint8_t> bytes =
        buffer.range(in_buffer, static_cast<std::size_t>(block.layout.patterns) * pattern_bytes);
    if (Outcome read = stream.read(at, bytes); !read.ok()) return read;
    const ChannelSamples remembered = remembered_after(block);
    conversion.convert(block);
    if (Outcome written = stream.write(buffer.range(0, in_buffer + bytes.size())); !written.ok()) {
      return written;
    }
    std::copy(bytes.begin(), bytes.end(), head->range(at, bytes.size()).begin());
    block.layout.pattern_data_offset = 0;
    block.first_row += row_count(block.layout);
    block.remembered = remembered;
  }
  return Outcome::success();
}

// Converts the module that *head begins, handing the converted header and
// grid to the stream's output a block of whole patterns at a time and
// passing the rest on; then records the conversions in *report as
// apply_conversions does, with what they changed in how players play the
// module. The head is made to hold the source's grid first, for the song to
// be walked over and the output to be set against, and the converted grid
// after.
Outcome stream_conversions(RunInputs& inputs, ModuleStream& stream, ModuleImage* head,
                           RunReport* report, ConvertedModule* converted) {
  const ModuleLayout& layout = converted->layout;
  if (Outcome held = hold_first(inputs, stream, grid_end(layout), head); !held.ok()) return held;
  std::optional<ModuleImage> before;
  if (Outcome kept = keep_source_grid(inputs, *head, *converted, &before); !kept.ok()) return kept;
  const ModuleImage& source = before ? *before : *head;
  GridConversion conversion(*head, layout, converted->orders);
  if (conversion.follows_song()) conversion.follow_song(source, layout);
  std::size_t copied_from = layout.pattern_data_offset;
  if (conversion.changes_grid() && layout.patterns > 0) {
    if (Outcome streamed = stream_grid(inputs, stream, layout, conversion, head); !streamed.ok())
      return streamed;
    copied_from = grid_end(layout);
  } else if (Outcome written = stream.write(head->range(0, copied_from)); !written.ok()) {
    return written;
  }
  if (Outcome passed = stream.pass_rest(copied_from); !passed.ok()) return passed;
  conversion.finish(*head, report, &converted->retune);
  add_playing_changes(source, *head, *converted, report);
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

// What describe_module gave, recorded in run->report; returns `described`.
Outcome record_description(const Outcome& described, ModuleDescription description,
                           ConversionRun* run) {
  run->report.layout = description.layout;
  if (description.layout) run->converted.layout = *description.layout;
  run->report.layout_findings = std::move(description.findings);
  return described;
}

// describe_module for the loaded image, recorded in run->report. A
// streamed module's head is described first; when a check asked about bytes
// past it, the module is read whole and described again, and *whole is set.
Outcome describe_loaded(RunInputs& inputs, ModuleStream* stream, ConversionRun* run, bool* whole) {
  ModuleImage& image = *run->resources.image;
  *whole = stream == nullptr;
  if (!*whole) {
    ModuleDescription head;
    const Outcome described = describe_module(image, inputs.module_name(), &head);
    if (!image.asked_past_head()) return record_description(described, std::move(head), run);
    if (Outcome held = hold_first(inputs, *stream, image.size(), &image); !held.ok()) return held;
    *whole = true;
  }
  ModuleDescription description;
  const Outcome described = describe_module(image, inputs.module_name(), &description);
  return record_description(described, std::move(description), run);
}

// The steps after loading; on failure the caller releases and records.
Outcome convert_loaded(RunInputs& inputs, bool keep_source, ConversionRun* run) {
  ModuleImage& image = *run->resources.image;
  ConvertedModule& converted = run->converted;
  ModuleStream* const stream = inputs.module_stream();
  bool whole = false;
  if (Outcome described = describe_loaded(inputs, stream, run, &whole); !described.ok()) {
    return described;
  }
  if (Outcome read = load_orders(inputs, converted.layout.channels, &run->resources.orders_reader,
                                 &converted.orders, &run->report.list_findings);
      !read.ok()) {
    return read;
  }
  run->report.orders_loaded = true;
  if (!whole && !keep_source) {
    if (Outcome streamed = stream_conversions(inputs, *stream, &image, &run->report, &converted);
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
  std::optional<ModuleImage> before;
  if (Outcome kept = keep_source_grid(inputs, image, converted, &before); !kept.ok()) return kept;
  apply_conversions(image, converted.layout, converted.orders, &run->report, &converted.retune);
  add_playing_changes(before ? *before : image, image, converted, &run->report);
  return Outcome::success();
}

// Loads the module and, when asked, keeps a copy of a module loaded whole.
Outcome load(RunInputs& inputs, bool keep_source, ConversionRun* run) {
  if (Outcome loaded = inputs.load_module(&run->resources.image); !loaded.ok()) return loaded;
  run->report.loaded = true;
  if (!keep_source || inputs.module_stream() != nullptr) return Outcome::success();
  return keep_copy(inputs, run);
}

}  // namespace

Outcome run_conversion(RunInputs& inputs, bool keep_source, ConversionRun* run) {
  Outcome outcome = load(inputs, keep_source, run);
  if (outcome.ok()) outcome = convert_loaded(inputs, keep_source, run);
  if (!outcome.ok()) {
    release_resources(run->resources);
    run->source.reset();
  }
  run->report.outcome = outcome;
  return outcome;
}

}  // namespace vandrel

// Drives a whole conversion in memory on arbitrary bytes and checks what must
// hold for every input; drives the repair of the same module too. Input
// layout: two bytes (little-endian) giving the length of the orders-list
// text, that text, then the module image.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pipeline/conversion_run.h"
#include "module/pattern_grid.h"
#include "report/repair_run.h"
#include "repair/receipt_undo.h"
#include "orders/read_conversion_orders.h"
#include "report/console.h"
#include "report/run_text.h"
#include "module/module_header.h"
#include "module/period_table.h"
#include "transforms/retune_by_method.h"
#include "transforms/retune_periods.h"
#include "transforms/kernels/transform_kernels.h"

namespace {

using vandrel::ModuleImage;
using vandrel::ModuleLayout;

void require(bool condition) {
  if (!condition) std::abort();
}

bool retunes_by_notes(const vandrel::RateConversion& rate) {
  return rate.active && rate.method == vandrel::RetuneMethod::Notes;
}

// The low nibble of byte 24 of an instrument record: the finetune, which
// retuning by notes sets.
bool in_finetune_nibble(std::size_t at, std::uint8_t a, std::uint8_t b,
                        const ModuleLayout& layout) {
  for (int sample = 1; sample <= layout.instruments; ++sample) {
    if (at == vandrel::header_field_at(
                  layout, vandrel::instrument_record_at(sample) + vandrel::kRecordFinetuneOffset)) {
      return (a & 0xF0) == (b & 0xF0);
    }
  }
  return false;
}

// Every byte outside the grid equals the source's, but for the finetune
// nibbles that retuning by notes sets, and the size is kept.
void check_outside_grid(const std::vector<std::uint8_t>& source, const ModuleImage& image,
                        const ModuleLayout& layout, bool finetunes_may_change) {
  require(image.size() == source.size());
  const auto bytes = image.all();
  const std::size_t begin = layout.pattern_data_offset, end = vandrel::grid_end(layout);
  for (std::size_t at = 0; at < begin; ++at) {
    require(bytes[at] == source[at] ||
            (finetunes_may_change && in_finetune_nibble(at, bytes[at], source[at], layout)));
  }
  require(std::memcmp(bytes.data() + end, source.data() + end, source.size() - end) == 0);
}

// After retuning, every cell that changed differs only in its period bits,
// and that period lies within the limits; by notes, it is a table note.
void check_retuned(const std::vector<std::uint8_t>& before, const ModuleImage& image,
                   const ModuleLayout& layout, const vandrel::RateConversion& rate) {
  const auto bytes = image.all();
  for (std::size_t row = 0; row < vandrel::row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::size_t at = vandrel::cell_offset(layout, row, channel);
      if (std::memcmp(bytes.data() + at, before.data() + at, 4) == 0) continue;
      require((bytes[at] & 0xF0) == (before[at] & 0xF0));
      require(bytes[at + 2] == before[at + 2] && bytes[at + 3] == before[at + 3]);
      const int period = (bytes[at] & 0x0F) << 8 | bytes[at + 1];
      require(period >= rate.min_per && period <= rate.max_per);
      require(!retunes_by_notes(rate) || vandrel::on_table(period));
    }
  }
}

// After remapping, each cell is the gathered cell of the row before it.
void check_remapped(const std::vector<std::uint8_t>& before, const ModuleImage& image,
                    const ModuleLayout& layout, const vandrel::ChannelConversion& channel) {
  const auto bytes = image.all();
  for (std::size_t row = 0; row < vandrel::row_count(layout); ++row) {
    for (int c = 0; c < layout.channels; ++c) {
      const std::size_t to = vandrel::cell_offset(layout, row, c);
      const std::size_t from =
          vandrel::cell_offset(layout, row, channel.channel_map[static_cast<std::size_t>(c)]);
      require(std::memcmp(bytes.data() + to, before.data() + from, 4) == 0);
    }
  }
}

bool same_counts(const vandrel::SampleRetuneCounts& a, const vandrel::SampleRetuneCounts& b) {
  return a.notes_retuned == b.notes_retuned && a.clamped_low == b.clamped_low &&
         a.clamped_high == b.clamped_high && a.first_clamp_row == b.first_clamp_row &&
         a.first_clamp_channel == b.first_clamp_channel &&
         a.first_clamp_period == b.first_clamp_period &&
         a.first_clamp_retuned == b.first_clamp_retuned;
}

bool same_fit(const vandrel::TableFit& a, const vandrel::TableFit& b) {
  for (std::size_t s = 0; s < a.size(); ++s) {
    if (a[s].notes != b[s].notes || a[s].off_table != b[s].off_table ||
        a[s].worst_cents != b[s].worst_cents)
      return false;
  }
  return true;
}

// The periods method's table fit from the notes the chosen walk hands on is
// the fit from those the reference walk hands on.
void check_table_fit(const std::vector<std::uint8_t>& source, const ModuleLayout& layout,
                     const vandrel::RateConversion& rate) {
  ModuleImage chosen, reference;
  require(ModuleImage::copy_of(source, &chosen) && ModuleImage::copy_of(source, &reference));
  vandrel::TableFitTally chosen_fit(rate), reference_fit(rate);
  vandrel::RetuneReport unused;
  vandrel::chosen_kernels().retune(chosen, layout, rate, &unused, &chosen_fit);
  vandrel::retune_reference(reference, layout, rate, &unused, &reference_fit);
  require(same_fit(chosen_fit.fit(), reference_fit.fit()));
}

// The walks the run chose give the reference walks' image, report and table
// fit. The notes method has one walk, which is replayed.
void check_against_reference(const std::vector<std::uint8_t>& source, const ModuleImage& image,
                             const ModuleLayout& layout, const vandrel::ConversionOrders& orders,
                             const vandrel::RetuneReport& report) {
  ModuleImage expected;
  require(ModuleImage::copy_of(source, &expected));
  vandrel::RetuneReport expected_report;
  if (orders.rate_conversion.active) {
    if (retunes_by_notes(orders.rate_conversion)) {
      vandrel::Findings unused;
      vandrel::retune_by_method(expected, layout, orders.rate_conversion, &expected_report,
                                &unused);
    } else {
      vandrel::retune_reference(expected, layout, orders.rate_conversion, &expected_report,
                                nullptr);
      check_table_fit(source, layout, orders.rate_conversion);
    }
    require(report.out_of_limits == expected_report.out_of_limits);
    for (std::size_t s = 0; s < report.samples.size(); ++s) {
      require(same_counts(report.samples[s], expected_report.samples[s]));
    }
  }
  if (orders.channel_conversion.active) {
    vandrel::remap_reference(expected, layout, orders.channel_conversion);
  }
  require(std::memcmp(image.all().data(), expected.all().data(), image.size()) == 0);
}

// The repair of a module its run describes: by default, and with every
// kind that --also may name. On small inputs, the receipt's changes are
// exactly the bytes that differ, and undoing by it gives the source back.
void check_repair(const std::vector<std::uint8_t>& source, const ModuleImage& image) {
  vandrel::RepairRequest every;
  for (const vandrel::RepairKind kind : vandrel::kEveryRepairKind) {
    if (vandrel::repair_when(kind) != vandrel::RepairWhen::kNever) every.also.add(kind);
  }
  for (const vandrel::RepairRequest& request : {vandrel::RepairRequest{}, every}) {
    vandrel::RepairRun run;
    require(vandrel::run_repair(image, {}, request, &run).ok());
    const std::vector<std::uint8_t>& output = run.result->output;
    if (source.size() > 32768) continue;
    std::vector<std::uint8_t> made;
    std::size_t at = 0;
    for (const vandrel::ByteChange& change : run.result->changes) {
      require(change.offset >= at && made.size() + change.offset - at == change.output_offset);
      made.insert(made.end(), source.begin() + static_cast<std::ptrdiff_t>(at),
                  source.begin() + static_cast<std::ptrdiff_t>(change.offset));
      require(std::equal(change.before.begin(), change.before.end(),
                         source.begin() + static_cast<std::ptrdiff_t>(change.offset)));
      if (change.before.size() == change.after.size()) {
        for (std::size_t i = 0; i < change.before.size(); ++i) {
          require(change.before[i] != change.after[i]);
        }
      }
      made.insert(made.end(), change.after.begin(), change.after.end());
      at = change.offset + change.before.size();
    }
    made.insert(made.end(), source.begin() + static_cast<std::ptrdiff_t>(at), source.end());
    require(made == output);
    vandrel::Receipt receipt;
    std::string problem;
    require(vandrel::read_receipt(run.receipt, &receipt, &problem));
    std::vector<std::uint8_t> undone;
    require(vandrel::undo_repair(receipt, output, &undone, &problem));
    require(undone == source);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t list_length = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const std::string_view list(reinterpret_cast<const char*>(data + 2), list_length);
  const std::vector<std::uint8_t> source(data + 2 + list_length, data + size);

  ModuleImage image;
  require(ModuleImage::copy_of(source, &image));
  vandrel::RunReport run;
  vandrel::ModuleDescription description;
  run.outcome = vandrel::describe_module(image, {}, &description);
  run.layout = description.layout;
  if (!run.outcome.ok()) return 0;
  const ModuleLayout layout = *description.layout;
  run.layout_findings = std::move(description.findings);
  check_repair(source, image);

  vandrel::ConversionOrders orders;
  const vandrel::OrdersListReader reader = vandrel::OrdersListReader::from_text(list);
  vandrel::ListNotes warnings;
  if (vandrel::validate_conversion_orders(reader, layout.channels, &orders, &warnings)) return 0;

  // The conversions as a run applies them, and the words of what they found
  // (made, not checked here).
  vandrel::RetuneReport report;
  vandrel::apply_conversions(image, layout, orders, &run, &report);
  vandrel::CapturedConsole words;
  vandrel::print_run(run, {"module", "list"}, words);
  check_against_reference(source, image, layout, orders, report);
  check_outside_grid(source, image, layout, retunes_by_notes(orders.rate_conversion));
  const auto& rate = orders.rate_conversion;
  const auto& channel = orders.channel_conversion;
  if (!rate.active && !channel.active) {
    require(std::memcmp(image.all().data(), source.data(), source.size()) == 0);
  } else if (!channel.active) {
    check_retuned(source, image, layout, rate);
  } else {
    // The image between the two steps, made again by retuning alone.
    ModuleImage retuned;
    require(ModuleImage::copy_of(source, &retuned));
    if (rate.active) {
      vandrel::Findings unused;
      vandrel::retune_by_method(retuned, layout, rate, &report, &unused);
      check_retuned(source, retuned, layout, rate);
    }
    const std::vector<std::uint8_t> between(retuned.all().begin(), retuned.all().end());
    check_remapped(between, image, layout, channel);
  }
  return 0;
}

// The run sequence of a conversion, written once for every mode and caller:
// loading, description, orders list, conversions, each step recorded as
// data for the words made at the edge. Where the module and the list come
// from is the caller's: files for the command line, bytes in memory for
// the library.
#ifndef VANDREL_PIPELINE_CONVERSION_RUN_H_
#define VANDREL_PIPELINE_CONVERSION_RUN_H_

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "findings/finding.h"
#include "module/grid_block.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "orders/orders_list_reader.h"
#include "pipeline/module_stream.h"
#include "pipeline/outcome.h"
#include "transforms/converted_module.h"
#include "transforms/retune_by_method.h"
#include "transforms/retune_periods.h"
#include "transforms/sample_order.h"

namespace vandrel {

// Where a run's module and orders list come from.
class RunInputs {
 public:
  virtual ~RunInputs() = default;
  // The module as the user named it, put before the reason of a module that
  // is refused; empty when it has no name (a module handed over in memory).
  virtual std::string_view module_name() const = 0;
  // The list as the user named it, in warnings and reasons.
  virtual std::string_view orders_name() const = 0;
  // What the user may have mixed up when the list looks like a module, for
  // the end of that refusal; empty when nothing is to be said.
  virtual std::string_view module_list_advice() const { return {}; }
  // REQUIRES: *image is empty
  // Reads the whole module into *image, or, for inputs that give a
  // module_stream(), only its head (ModuleImage::allocate_head): the first
  // kStreamHeadBytes bytes, all of a shorter module. On failure *image may
  // be held.
  virtual Outcome load_module(std::optional<ModuleImage>* image) = 0;
  // The rest of the module after load_module loaded its head; null (the
  // default) when load_module loads the module whole.
  virtual ModuleStream* module_stream() { return nullptr; }
  // REQUIRES: *reader is empty
  // Opens the orders list into *reader; a failure is OrdersOpenFailed or
  // SystemError with its reason.
  virtual Outcome open_orders(std::optional<OrdersListReader>* reader) = 0;
};

// What a run holds, each member held or empty. The source file itself is
// open only inside RunInputs::load_module.
struct RunResources {
  std::optional<ModuleImage> image;               // from loading until written
  std::optional<OrdersListReader> orders_reader;  // while the list is read
};

// Releases the image, then the reader; only what is held.
void release_resources(RunResources& resources);

// What a run did and found, step by step, for its words to be made at the
// edge (report/run_text.h): each member is set as its step is reached.
struct RunReport {
  bool loaded = false;  // the module was loaded
  // The module's header was read: its layout, whose summary a run prints,
  // also when the module is refused after it.
  std::optional<ModuleLayout> layout;
  Findings layout_findings;  // where the module lies, patterns left out
  Findings list_findings;    // the orders list's, once it was read
  bool orders_loaded = false;
  // Retuning ran; true when a clamp changed a retuned period.
  std::optional<bool> retuned_out_of_limits;
  bool remapped = false;
  Findings conversion_findings;  // the clamps and the retuning method's findings
  // That the output is a copy of the source: a run of one module says it
  // after the conversion's findings, a batch of all its modules at once, so
  // it is no step of finding_steps().
  Findings copy_findings;
  Outcome outcome;  // how the run ended

  // The findings, step by step, in the order the steps made them.
  std::array<const Findings*, 3> finding_steps() const {
    return {&layout_findings, &list_findings, &conversion_findings};
  }
};

// A run that got through every step before the write.
struct ConversionRun {
  // The converted image held, the reader released; nothing held when the
  // run streamed its output.
  RunResources resources;
  ConvertedModule converted;
  RunReport report;
  // The module as it was loaded, when the caller asked for it.
  std::optional<ModuleImage> source;
  // The converted module went to the inputs' module_stream(), whose output
  // the caller then completes.
  bool streamed = false;
};

// A refusal of the module named `module_name` (see RunInputs), naming it.
Outcome name_module(std::string_view module_name, Outcome outcome);

// What describe_module finds.
struct ModuleDescription {
  // The layout, set when the image holds a module header, also when the
  // module is refused after that.
  std::optional<ModuleLayout> layout;
  Findings findings;  // where a container holds it, patterns left out
};

// Detects the layout into *description. Fails with SourceInvalid, with no
// layout, when the image holds no module header, and with the layout for
// the reasons of module/module_refusal.h; a refused file that carries
// another format's signature is named as that format, and the reason names
// the module (see name_module).
Outcome describe_module(const ModuleImage& image, std::string_view module_name,
                        ModuleDescription* description);

// The conversions the list asks for over a grid taken block by block:
// retuning by the list's method, then remapping, each only when active.
class GridConversion {
 public:
  // REQUIRES: describe_module succeeded with `layout` for the module whose
  //           header `header` holds; orders valid for it
  // Makes in the header what retuning changes there.
  GridConversion(ModuleImage& header, const ModuleLayout& layout, const ConversionOrders& orders);

  // True when some conversion is active, so that the grid changes.
  bool changes_grid() const { return retune_.has_value() || remap_.active; }

  // True when retuning runs, which needs the song walked over the whole
  // source grid before any block (follow_song).
  bool follows_song() const { return retune_.has_value(); }

  // REQUIRES: follows_song(), no block converted yet; `grid` holds the
  //           source's rows where `layout` (the module's but for
  //           pattern_data_offset) says
  // Walks the song for the samples of the notes that name none.
  void follow_song(const ModuleImage& grid, const ModuleLayout& layout);

  // REQUIRES: follow_song called when follows_song()
  // Converts the block, the next in storage order.
  void convert(const GridBlock& block);

  // REQUIRES: every block converted; `header` as the constructor left it
  // Records in *report which steps ran and what they found (each sample
  // whose notes were clamped, how players will play the result, and the
  // notes whose sample the song's order and storage order disagree on),
  // and fills *retune.
  void finish(const ModuleImage& header, RunReport* report, RetuneReport* retune) const;

 private:
  std::optional<MethodRetune> retune_;
  std::vector<int> positions_;  // the song's, when retuning
  std::optional<SampleChoice> samples_;
  RateConversion rate_;
  ChannelConversion remap_;
};

// REQUIRES: describe_module succeeded for image and layout; orders valid
// Retunes by the list's method, then remaps channels, each only when active,
// recording them in *report as GridConversion::finish does.
void apply_conversions(ModuleImage& image, const ModuleLayout& layout,
                       const ConversionOrders& orders, RunReport* report, RetuneReport* retune);

// REQUIRES: *reader is empty; kMinChannels <= channels <= kMaxChannels
// Opens the list through `inputs` into *reader, validates it for a module
// of `channels` channels into *orders, adds its findings to *findings (what
// is said of each line, and the source channels a remap drops or
// duplicates) and releases the reader. Fails with what open_orders gives,
// or with OrdersInvalid and the list's name and line; *reader may then be
// held, for the caller to release.
Outcome load_orders(RunInputs& inputs, int channels, std::optional<OrdersListReader>* reader,
                    ConversionOrders* orders, Findings* findings);

// The whole run up to the write, recorded step by step in run->report:
// loads the module, keeps a copy of it in run->source when `keep_source`,
// describes it, opens the orders list and refuses one that looks like a
// module (OrdersInvalid), validates it, releases the reader and applies the
// conversions it asks for.
// Inputs with a module_stream() are described from the head (read whole
// when a check asks about more), and no pattern byte past the head is read
// before that step. With `keep_source` the header and grid are then read
// whole (the rest never: the image and the copy end with the grid);
// otherwise the grid goes through the conversions a block of whole patterns
// at a time into the stream's output, the rest is passed on, and
// run->streamed is set. A source that cannot be read, or changed size, ends
// the run there. On failure everything held is released and the failure
// recorded in run->report.outcome as well as returned.
Outcome run_conversion(RunInputs& inputs, bool keep_source, ConversionRun* run);

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_CONVERSION_RUN_H_

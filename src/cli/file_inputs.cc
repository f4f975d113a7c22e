// The source file and the orders list below the current directory.
#include "cli/file_inputs.h"

#include <cctype>

#include "cli/orders_list_lookup.h"
#include "cli/os/console_streams.h"
#include "cli/os/module_walk.h"
#include "cli/os/standard_output.h"

namespace vandrel {

namespace {

// Serves a conversion's inputs on request and, where the list fails to open, looks for signs that
// OUTPUT and ORDERS were swapped. load_module hands stream_ over to be filled, so it must run
// before module_stream or finish_output can be of use. The names are held by reference and
// pointer, and a null output_operand_ turns the swap question off.
constexpr std::string_view kSwapQuestion = "are OUTPUT and ORDERS swapped?";

// True when `text` has a section of an orders list, in any letter case.
bool has_list_section(std::string_view text) {
  std::string lower(text);
  // The cast matters because std::tolower is undefined for negative values other than EOF, which a
  // plain char above 127 may give.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("[srconv]") != std::string::npos || lower.find("[chconv]") != std::string::npos;
}

}  // namespace

std::string_view FileInputs::module_list_advice() const {
  return output_operand_ != nullptr ? kSwapQuestion : "";
}

// REQUIRES: output_operand_ is not null; open_orders tests it first.
std::string FileInputs::swap_evidence() const {
  std::optional<OrdersListReader> output;
  if (open_orders_list(*output_operand_, &output).ok() && has_list_section(output->text())) {
    return "'" + *output_operand_ + "' holds an orders list";
  }
  // Only the last path component is judged: "songs/a.mod" is tested as "a.mod".
  const std::size_t slash = orders_name_.find_last_of('/');
  if (has_module_name(slash == std::string::npos ? orders_name_ : orders_name_.substr(slash + 1))) {
    return "'" + orders_name_ + "' is named like a module";
  }
  return "";
}

Outcome FileInputs::load_module(std::optional<ModuleImage>* image) {
  return SourceStream::open(source_path_, output_path_, standard_output_free_, image, &stream_);
}

Outcome FileInputs::open_orders(std::optional<OrdersListReader>* reader) {
  Outcome opened = open_orders_list(orders_name_, reader);
  // A hint already set by the lookup is kept.
  if (opened.ok() || output_operand_ == nullptr || !opened.hint.empty()) return opened;
  if (const std::string evidence = swap_evidence(); !evidence.empty()) {
    opened.hint = "hint: " + std::string(kSwapQuestion) + " " + evidence +
                  "; the order is SOURCE OUTPUT ORDERS";
  }
  return opened;
}

void announce_terminal_source(const std::string& source_path, Console& console) {
  if (source_path != kStandardStreamName || !standard_input_is_terminal()) return;
  console.error("reading the module from standard input (end with " +
                std::string(end_of_input_keys()) + ")");
}

}  // namespace vandrel

// The library's entry points for the browser page, as plain C functions that
// JavaScript calls on bytes it has copied into the WebAssembly memory.
// Every text leaves as bytes (a pointer and a length), never as a C string,
// so a console line holding a NUL or a byte above 0x7F arrives whole.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vandrel/vandrel.h"

namespace {

// A byte string lent to JavaScript, which reads it as two 32-bit words at
// the view's address: where the bytes begin and how many there are.
struct ByteView {
  const void* data;
  std::uint32_t size;
};
static_assert(sizeof(void*) == 4 && sizeof(ByteView) == 8, "wasm32 words");

ByteView view_of(const std::string& text) {
  return {text.data(), static_cast<std::uint32_t>(text.size())};
}
ByteView view_of(const std::vector<std::uint8_t>& bytes) {
  return {bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

std::string_view text_at(const char* data, std::size_t size) { return {data, size}; }

std::string setting_json(const vandrel::OrdersSetting& setting) {
  using State = vandrel::OrdersSetting::State;
  const char* state = setting.state == State::kNumber      ? "number"
                      : setting.state == State::kNotNumber ? "text"
                                                           : "absent";
  return std::string("{\"state\":\"") + state + "\",\"value\":" + std::to_string(setting.value) +
         "}";
}

template <typename Settings>
std::string settings_json(const Settings& settings) {
  std::string text = "[";
  for (const vandrel::OrdersSetting& setting : settings) {
    if (text.size() > 1) text += ",";
    text += setting_json(setting);
  }
  return text + "]";
}

std::string orders_json(const vandrel::OrdersSettings& s) {
  return "{\"srconv\":{\"active\":" + setting_json(s.retune_active) +
         ",\"min_per\":" + setting_json(s.min_per) + ",\"max_per\":" + setting_json(s.max_per) +
         ",\"base_freq\":" + setting_json(s.base_freq) +
         ",\"rates\":" + settings_json(s.sample_rate) + ",\"method\":" + setting_json(s.method) +
         "},\"chconv\":{\"active\":" + setting_json(s.remap_active) +
         ",\"map\":" + settings_json(s.source_channel) + "}}";
}

std::string numbers_json(const auto& numbers) {
  std::string text = "[";
  for (const auto number : numbers) {
    if (text.size() > 1) text += ",";
    text += std::to_string(number);
  }
  return text + "]";
}

// Note names are ASCII letters, digits, '-' and '#': nothing to escape.
std::string cell_json(const vandrel::Cell& cell) {
  return "{\"period\":" + std::to_string(cell.period) + ",\"note\":\"" + cell.note +
         "\",\"sample\":" + std::to_string(cell.sample) +
         ",\"effect\":" + std::to_string(cell.effect) +
         ",\"parameter\":" + std::to_string(cell.parameter) +
         ",\"changed\":" + (cell.changed ? "true" : "false") +
         ",\"clamped\":" + (cell.clamped ? "true" : "false") + "}";
}

std::string cells_json(const std::vector<vandrel::Cell>& cells) {
  std::string text = "[";
  for (const vandrel::Cell& cell : cells) {
    if (text.size() > 1) text += ",";
    text += cell_json(cell);
  }
  return text + "]";
}

std::string clamped_json(const std::vector<vandrel::ClampedNote>& notes) {
  std::string text = "[";
  for (const vandrel::ClampedNote& note : notes) {
    if (text.size() > 1) text += ",";
    text += "{\"row\":" + std::to_string(note.row) +
            ",\"channel\":" + std::to_string(note.channel) +
            ",\"sample\":" + std::to_string(note.sample) +
            ",\"period\":" + std::to_string(note.period) +
            ",\"retuned\":" + std::to_string(note.retuned) +
            ",\"written\":" + std::to_string(note.written) + "}";
  }
  return text + "]";
}

// Everything of a comparison but its reason, which may hold any byte.
std::string comparison_json(const vandrel::PatternComparison& c) {
  return "{\"status\":" + std::to_string(vandrel::command_exit_status(c.status)) +
         ",\"patterns\":" + std::to_string(c.patterns) +
         ",\"channels\":" + std::to_string(c.channels) +
         ",\"source_channel\":" + numbers_json(c.source_channel) +
         ",\"source\":" + cells_json(c.source) + ",\"converted\":" + cells_json(c.converted) +
         ",\"clamped\":" + clamped_json(c.clamped) +
         ",\"changed_cells\":" + numbers_json(c.changed_cells) +
         ",\"clamped_notes\":" + numbers_json(c.clamped_notes) + "}";
}

}  // namespace

// A text made for JavaScript, held until vandrel_text_free.
struct WebText {
  std::string text;
  ByteView view;
};

// One conversion's results, held until vandrel_run_free.
struct WebRun {
  vandrel::Conversion run;
  ByteView console, reason, output, check_json;
  std::vector<ByteView> warnings;
};

extern "C" {

// Converts the module by the orders list text, as a command-line run whose
// list is called `name` would. The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebRun* vandrel_convert(const std::uint8_t* module, std::size_t module_size,
                                             const char* orders, std::size_t orders_size,
                                             const char* name, std::size_t name_size) {
  auto* web = new WebRun;
  web->run = vandrel::convert({module, module_size}, text_at(orders, orders_size),
                              text_at(name, name_size));
  web->console = view_of(web->run.console);
  web->reason = view_of(web->run.reason);
  web->output = view_of(web->run.output);
  web->check_json = view_of(web->run.check_json);
  for (const vandrel::Warning& warning : web->run.warnings) {
    web->warnings.push_back(view_of(warning.text));
  }
  return web;
}

// The exit status the command line ends the same run with.
EMSCRIPTEN_KEEPALIVE int vandrel_run_status(const WebRun* web) {
  return vandrel::command_exit_status(web->run.status);
}
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_console(const WebRun* web) {
  return &web->console;
}
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_reason(const WebRun* web) { return &web->reason; }
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_output(const WebRun* web) { return &web->output; }
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_check_json(const WebRun* web) {
  return &web->check_json;
}
EMSCRIPTEN_KEEPALIVE std::size_t vandrel_run_warning_count(const WebRun* web) {
  return web->warnings.size();
}
// REQUIRES: index < vandrel_run_warning_count(web)
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_warning(const WebRun* web, std::size_t index) {
  return &web->warnings[index];
}
EMSCRIPTEN_KEEPALIVE void vandrel_run_free(WebRun* web) { delete web; }

// The module's `vandrel --info --json` object, for a module called `name`.
// The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_module_info(const std::uint8_t* module,
                                                  std::size_t module_size, const char* name,
                                                  std::size_t name_size) {
  auto* web = new WebText;
  web->text = vandrel::inspect({module, module_size}, text_at(name, name_size)).json;
  web->view = view_of(web->text);
  return web;
}
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_text_view(const WebText* web) { return &web->view; }
EMSCRIPTEN_KEEPALIVE void vandrel_text_free(WebText* web) { delete web; }

// Stored pattern `pattern` of the module before and after the conversion
// by the orders list, which is called `name`: a JSON object { "status" (the
// command's exit status), "patterns", "channels", "source_channel",
// "source" and "converted" (the cells: "period", "note", "sample",
// "effect", "parameter", "changed", "clamped"), "clamped" (the pattern's
// clamped notes: "row", "channel", "sample", "period", "retuned",
// "written"), "changed_cells", "clamped_notes" }, as vandrel.h describes
// them; the reason of a refusal is left out (vandrel_convert gives it). The
// caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_compare_pattern(const std::uint8_t* module,
                                                      std::size_t module_size, const char* orders,
                                                      std::size_t orders_size, const char* name,
                                                      std::size_t name_size, int pattern) {
  auto* web = new WebText;
  web->text = comparison_json(vandrel::compare_pattern(
      {module, module_size}, text_at(orders, orders_size), text_at(name, name_size), pattern));
  web->view = view_of(web->text);
  return web;
}

// Where each instrument's sample data lies in the module: a JSON object
// { "status" (the command's exit status), "samples": [[offset, size], ...] }
// with one entry per instrument record, offsets counted from the module's
// first byte. The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_sample_data(const std::uint8_t* module,
                                                  std::size_t module_size) {
  const vandrel::SampleData data = vandrel::sample_data({module, module_size});
  auto* web = new WebText;
  web->text =
      "{\"status\":" + std::to_string(vandrel::command_exit_status(data.status)) + ",\"samples\":[";
  for (std::size_t i = 0; i < data.samples.size(); ++i) {
    const std::span<const std::uint8_t> sample = data.samples[i];
    web->text += (i == 0 ? "[" : ",[") + std::to_string(sample.data() - module) + "," +
                 std::to_string(sample.size()) + "]";
  }
  web->text += "]}";
  web->view = view_of(web->text);
  return web;
}

// The orders list's settings as a conversion reads them, for the page's
// form: a JSON object { "srconv": { "active", "min_per", "max_per",
// "base_freq", "rates": [31], "method" }, "chconv": { "active", "map": [32] } } whose
// every setting is { "state": "absent" | "number" | "text", "value" }. The
// caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_read_orders(const char* orders, std::size_t orders_size) {
  const vandrel::OrdersSettings settings = vandrel::read_orders(text_at(orders, orders_size));
  auto* web = new WebText;
  web->text = orders_json(settings);
  web->view = view_of(web->text);
  return web;
}

}  // extern "C"

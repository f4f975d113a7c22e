// The library's entry points for the browser page, as plain C functions that
// JavaScript calls on bytes it has copied into the WebAssembly memory: all
// but the repair, which the page loads on demand (vandrel_repair_web.cc).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "byte_view.h"
#include "library/key_settings.h"
#include "orders/names.h"
#include "orders/orders_schema.h"
#include "repair/repair_kind.h"
#include "json/json_writer.h"
#include "vandrel/vandrel.h"

namespace {

void setting_json(const vandrel::OrdersSetting& setting, vandrel::JsonWriter& json) {
  using State = vandrel::OrdersSetting::State;
  const char* state = setting.state == State::kNumber      ? "number"
                      : setting.state == State::kNotNumber ? "text"
                                                           : "absent";
  json.begin_object().key("state").string(state).key("value").number(setting.value).end_object();
}

// A key's name in the page's objects: its own, or "rates" and "map" for
// the samples' and the channels' numbered keys.
std::string_view json_name(const vandrel::OrdersKey& key) {
  if (!key.name.empty()) return key.name;
  return key.kind == vandrel::KeyKind::kSampleNumbers ? "rates" : "map";
}

// An object of the sections ("srconv", "chconv"), each an object of its
// keys, each of which member(key, json) writes.
template <typename Member>
std::string keys_json(Member member) {
  vandrel::JsonWriter json;
  json.begin_object();
  for (const std::string_view section : vandrel::kOrdersSections) {
    json.key(vandrel::folded(section)).begin_object();
    for (const vandrel::OrdersKey* key : vandrel::kOrdersKeys) {
      if (key->section == section) member(*key, json.key(json_name(*key)));
    }
    json.end_object();
  }
  return json.end_object().text();
}

std::string orders_json(const vandrel::OrdersSettings& settings) {
  return keys_json([&](const vandrel::OrdersKey& key, vandrel::JsonWriter& json) {
    const auto place = vandrel::key_settings(settings, key);
    if (!key.name.empty()) return setting_json(place[0], json);
    json.begin_array();
    for (const vandrel::OrdersSetting& setting : place) setting_json(setting, json);
    json.end_array();
  });
}

std::string schema_json() {
  return keys_json([](const vandrel::OrdersKey& key, vandrel::JsonWriter& json) {
    json.begin_object().key("low").number(key.range.low).key("high").number(key.range.high);
    if (key.fallback) json.key("fallback").number(*key.fallback);
    if (key.keys > 0) json.key("keys").number(key.keys);
    if (!key.words.empty()) {
      json.key("words").begin_array();
      for (const std::string_view word : key.words) json.string(word);
      json.end_array();
    }
    json.end_object();
  });
}

void numbers_json(const auto& numbers, vandrel::JsonWriter& json) {
  json.begin_array();
  for (const auto number : numbers) json.number(number);
  json.end_array();
}

void cells_json(const std::vector<vandrel::Cell>& cells, vandrel::JsonWriter& json) {
  json.begin_array();
  for (const vandrel::Cell& cell : cells) {
    json.begin_object().key("period").number(cell.period).key("note").string(cell.note);
    json.key("sample").number(cell.sample).key("effect").number(cell.effect);
    json.key("parameter").number(cell.parameter).key("changed").boolean(cell.changed);
    json.key("clamped").boolean(cell.clamped).end_object();
  }
  json.end_array();
}

void clamped_json(const std::vector<vandrel::ClampedNote>& notes, vandrel::JsonWriter& json) {
  json.begin_array();
  for (const vandrel::ClampedNote& note : notes) {
    json.begin_object().key("row").number(note.row).key("channel").number(note.channel);
    json.key("sample").number(note.sample).key("period").number(note.period);
    json.key("retuned").number(note.retuned).key("written").number(note.written).end_object();
  }
  json.end_array();
}

// Everything of a comparison but its reason, which may hold any byte.
std::string comparison_json(const vandrel::PatternComparison& c) {
  vandrel::JsonWriter json;
  json.begin_object().key("status").number(vandrel::command_exit_status(c.status));
  json.key("patterns").number(c.patterns).key("channels").number(c.channels);
  numbers_json(c.source_channel, json.key("source_channel"));
  cells_json(c.source, json.key("source"));
  cells_json(c.converted, json.key("converted"));
  clamped_json(c.clamped, json.key("clamped"));
  numbers_json(c.changed_cells, json.key("changed_cells"));
  numbers_json(c.clamped_notes, json.key("clamped_notes"));
  return json.end_object().text();
}

}  // namespace

// A text made for JavaScript, held until vandrel_text_free.
struct WebText {
  std::string text;
  ByteView view;
};

namespace {

// `text`, held for JavaScript.
WebText* web_text(std::string text) {
  auto* web = new WebText{std::move(text), {}};
  web->view = view_of(web->text);
  return web;
}

}  // namespace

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
  return web_text(vandrel::inspect({module, module_size}, text_at(name, name_size)).json);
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
  return web_text(comparison_json(vandrel::compare_pattern(
      {module, module_size}, text_at(orders, orders_size), text_at(name, name_size), pattern)));
}

// Where each instrument's sample data lies in the module: a JSON object
// { "status" (the command's exit status), "samples": [[offset, size], ...] }
// with one entry per instrument record, offsets counted from the module's
// first byte. The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_sample_data(const std::uint8_t* module,
                                                  std::size_t module_size) {
  const vandrel::SampleData data = vandrel::sample_data({module, module_size});
  vandrel::JsonWriter json;
  json.begin_object().key("status").number(vandrel::command_exit_status(data.status));
  json.key("samples").begin_array();
  for (const std::span<const std::uint8_t> sample : data.samples) {
    json.begin_array().number(sample.data() - module).number(sample.size()).end_array();
  }
  return web_text(json.end_array().end_object().text());
}

// The orders list's settings as a conversion reads them, for the page's
// form: a JSON object { "srconv": { "active", "min_per", "max_per",
// "base_freq", "rates": [31], "method" }, "chconv": { "active", "map": [32] } } whose
// every setting is { "state": "absent" | "number" | "text", "value" }. The
// caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_read_orders(const char* orders, std::size_t orders_size) {
  const vandrel::OrdersSettings settings = vandrel::read_orders(text_at(orders, orders_size));
  return web_text(orders_json(settings));
}

// The keys of an orders list as the library's table has them, in the shape
// and order of vandrel_read_orders's object: each { "low", "high" } (the
// range of its values; a module's channels bound the channels' further)
// with "fallback" (what a switch or number whose text is no number is taken
// as), "keys" (the highest key of numbered keys) or "words" (a word's, the
// first the default). The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_orders_schema() { return web_text(schema_json()); }

// The kinds of repair that a repair's `also` may name, those it ever makes,
// as a JSON array of their names: the page offers them without loading the
// repair. The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_also_kinds() {
  vandrel::JsonWriter json;
  json.begin_array();
  for (const vandrel::RepairKind kind : vandrel::kEveryRepairKind) {
    if (vandrel::repair_when(kind) != vandrel::RepairWhen::kNever) {
      json.string(vandrel::repair_kind_name(kind));
    }
  }
  return web_text(json.end_array().text());
}

// The orders list that write_orders writes, as a JSON string (empty when no
// memory could be had), for the settings of vandrel_read_orders's object in
// its order, given as `count` pairs of words at `settings`: a state (1 a
// number, 2 a text that is none, anything else absent) and a value;
// settings past them are absent. The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_write_orders(const std::int32_t* settings,
                                                   std::size_t count) {
  vandrel::OrdersSettings orders;
  std::size_t at = 0;
  for (const vandrel::OrdersKey* key : vandrel::kOrdersKeys) {
    for (vandrel::OrdersSetting& setting : vandrel::key_settings(orders, *key)) {
      if (at == count) break;
      using State = vandrel::OrdersSetting::State;
      const std::int32_t state = settings[2 * at];
      setting = {state == 1   ? State::kNumber
                 : state == 2 ? State::kNotNumber
                              : State::kAbsent,
                 settings[2 * at + 1]};
      ++at;
    }
  }
  vandrel::JsonWriter json;
  return web_text(json.string(vandrel::write_orders(orders).text).text());
}

}  // extern "C"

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

#include "driver/memory_run.h"
#include "driver/info_report.h"
#include "orders/conversion_orders.h"
#include "orders/orders_list_reader.h"
#include "orders/read_conversion_orders.h"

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

}  // namespace

// A text made for JavaScript, held until vandrel_text_free.
struct WebText {
  std::string text;
  ByteView view;
};

// One conversion's results, held until vandrel_run_free.
struct WebRun {
  vandrel::MemoryRun run;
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
  web->run = vandrel::convert_in_memory({module, module_size}, text_at(orders, orders_size),
                                        text_at(name, name_size));
  web->console = view_of(web->run.console);
  web->reason = view_of(web->run.reason);
  web->output = view_of(web->run.output);
  web->check_json = view_of(web->run.check_json);
  for (const std::string& warning : web->run.warnings) web->warnings.push_back(view_of(warning));
  return web;
}

EMSCRIPTEN_KEEPALIVE int vandrel_run_status(const WebRun* web) {
  return static_cast<int>(web->run.status);
}
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_run_console(const WebRun* web) { return &web->console; }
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

// The module's `vandrel --info --json` element, for a module called `name`.
// The caller frees the result.
EMSCRIPTEN_KEEPALIVE WebText* vandrel_module_info(const std::uint8_t* module, std::size_t module_size,
                                                  const char* name, std::size_t name_size) {
  auto* web = new WebText;
  web->text = vandrel::module_info_json({module, module_size}, text_at(name, name_size));
  web->view = view_of(web->text);
  return web;
}
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_text_view(const WebText* web) { return &web->view; }
EMSCRIPTEN_KEEPALIVE void vandrel_text_free(WebText* web) { delete web; }

// The orders list as the tool reads it, for the page's form: every key the
// conversion may read, in the order below, as a pair of 32-bit words (a
// state, then the value when the state is kNumber). `fields` must hold
// 2 * kOrdersFormFields words.
//   SRCONV active, min_per, max_per, base_freq, 1..31; CHCONV active, 1..32;
//   SRCONV method (kNumber with 0 for periods, 1 for notes; kNotANumber for
//   any other text)
enum FieldState : std::int32_t { kAbsent = 0, kNumber = 1, kNotANumber = 2 };
constexpr int kMaxChannels = 32;  // the most any layout has
constexpr int kOrdersFormFields = 4 + vandrel::kMaxSampleNumber + 1 + kMaxChannels + 1;

EMSCRIPTEN_KEEPALIVE int vandrel_orders_form_fields() { return kOrdersFormFields; }

EMSCRIPTEN_KEEPALIVE void vandrel_read_orders_form(const char* orders, std::size_t orders_size,
                                                   std::int32_t* fields) {
  const auto reader = vandrel::OrdersListReader::from_text(text_at(orders, orders_size));
  // A text that is no number reads as either fallback; a number as itself.
  auto field = [&](std::string_view section, const std::string& key) {
    if (!reader.key_exists(section, key)) {
      *fields++ = kAbsent;
      *fields++ = 0;
      return;
    }
    const std::int32_t value = reader.read_int(section, key, 0);
    const bool number = value == reader.read_int(section, key, 1);
    *fields++ = number ? kNumber : kNotANumber;
    *fields++ = number ? value : 0;
  };
  for (const char* key : {"active", "min_per", "max_per", "base_freq"}) field("SRCONV", key);
  for (int sample = 1; sample <= vandrel::kMaxSampleNumber; ++sample) {
    field("SRCONV", vandrel::number_key(sample));
  }
  field("CHCONV", "active");
  for (int channel = 1; channel <= kMaxChannels; ++channel) {
    field("CHCONV", vandrel::number_key(channel));
  }
  const std::optional<vandrel::RetuneMethod> method =
      vandrel::retune_method_named(reader.value_text("SRCONV", "method"));
  *fields++ = !reader.key_exists("SRCONV", "method") ? kAbsent : method ? kNumber : kNotANumber;
  *fields++ = method == vandrel::RetuneMethod::Notes ? 1 : 0;
}

}  // extern "C"

// The library's repair for the browser page, as plain C functions that
// JavaScript calls on bytes it has copied into the WebAssembly memory: a
// module of its own, which the page loads the first time it repairs.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_view.h"
#include "vandrel/vandrel.h"

namespace {

// The names of a list separated by commas; none in an empty one.
std::vector<std::string> names_in(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    names.emplace_back(list.substr(0, comma));
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  return names;
}

}  // namespace

// One repair's results, held until vandrel_repair_free: its reason, the
// repaired module, the receipt, then each note.
struct WebRepair {
  vandrel::Repair run;
  std::vector<ByteView> views;
};

extern "C" {

// Repairs the module as `vandrel --repair --also KINDS` would, `also` being
// the kinds' names separated by commas (empty: none). The caller frees the
// result.
EMSCRIPTEN_KEEPALIVE WebRepair* vandrel_repair(const std::uint8_t* module, std::size_t module_size,
                                               const char* also, std::size_t also_size) {
  vandrel::RepairOptions options;
  options.also = names_in(text_at(also, also_size));
  auto* web = new WebRepair;
  web->run = vandrel::repair({module, module_size}, options);
  web->views = {view_of(web->run.reason), view_of(web->run.output), view_of(web->run.receipt)};
  for (const std::string& note : web->run.notes) web->views.push_back(view_of(note));
  return web;
}
// The exit status the command line ends the same repair with.
EMSCRIPTEN_KEEPALIVE int vandrel_repair_status(const WebRepair* web) {
  return vandrel::command_exit_status(web->run.status);
}
EMSCRIPTEN_KEEPALIVE std::size_t vandrel_repair_view_count(const WebRepair* web) {
  return web->views.size();
}
// REQUIRES: index < vandrel_repair_view_count(web)
EMSCRIPTEN_KEEPALIVE const ByteView* vandrel_repair_view(const WebRepair* web, std::size_t index) {
  return &web->views[index];
}
EMSCRIPTEN_KEEPALIVE void vandrel_repair_free(WebRepair* web) { delete web; }

}  // extern "C"

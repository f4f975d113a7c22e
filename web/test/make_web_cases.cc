// Writes the inputs on which the web suite compares the WebAssembly build,
// and the Python module's tests compare the Python calls, with the native
// tool: modules of every layout family (pattern pairs, bytes after the tag,
// Mod's Grave, junk orders), damaged modules, and orders lists that
// convert, clamp, warn or are refused.
// Usage: make_web_cases DIRECTORY   (writes NAME.mod and NAME.ini files)
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "module_builder.h"

namespace {

using vandrel::tools::Bytes;
using vandrel::tools::ModuleBuilder;

// Two patterns of notes from a fixed pseudo-random sequence: every sample
// number up to `samples` (31 names some that no instrument has; a module
// without a tag keeps to its 15, as the players require of one), cells
// without a sample, and periods from far below to far above the classic
// range.
ModuleBuilder with_notes(ModuleBuilder module, int samples = 31) {
  std::uint32_t state = 2024;
  auto next = [&state](std::uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % range);
  };
  for (int pattern = 0; pattern < 2; ++pattern) {
    for (int row = 0; row < 64; row += 2) {
      for (int channel = 0; channel < module.channel_count(); ++channel) {
        module.cell(pattern, row, channel,
                    {next(4) == 0 ? 0 : next(samples + 1), 40 + next(2000), next(16), next(256)});
      }
    }
  }
  for (int number = 1; number <= 4; ++number) {
    module.sample(number,
                  {"sample " + std::to_string(number), Bytes(64 * number, 0x10), 64, 0, 0, 0});
  }
  return module.song({0, 1});
}

// Every period 1..4095 once, in storage order over 16 patterns, played by
// sample 1: how each period reads as a note, off the table or on it.
ModuleBuilder every_period() {
  ModuleBuilder module;
  module.tag("M.K.").song({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  for (int period = 1; period <= 4095; ++period) {
    const int cell = period - 1;
    module.cell(cell / 256, cell / 4 % 64, cell % 4, {1, period, 0, 0});
  }
  return module.sample(1, {"every period", Bytes(64, 0x10), 64, 0, 0, 0});
}

ModuleBuilder tagged(const std::string& tag, int channels) {
  return with_notes(ModuleBuilder().tag(tag).channels(channels), tag.empty() ? 15 : 31);
}

// The first `size` bytes of `bytes` (a file cut short).
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<std::pair<std::string, Bytes>> modules() {
  const Bytes mk = tagged("M.K.", 4).build();
  return {
      {"mk", mk},
      {"mk-bang", tagged("M!K!", 4).build()},
      {"mk-amp", tagged("M&K!", 4).build()},
      {"nt", tagged("N.T.", 4).build()},
      {"okta", tagged("OKTA", 8).build()},
      {"cd81", tagged("CD81", 8).build()},
      {"16cn", tagged("16CN", 16).build()},
      {"32cn", tagged("32CN", 32).build()},
      {"flt4", tagged("FLT4", 4).build()},
      {"flt8", tagged("FLT8", 8).pattern_pairs().song({0, 2}).build()},
      {"exo8", tagged("EXO8", 8).pattern_pairs().song({2, 0}).build()},
      {"fa06", tagged("FA06", 6).after_tag({0x00, 0x40, 0x00, 0x00}).build()},
      {"2chn", tagged("2CHN", 2).build()},
      {"tdz1", tagged("TDZ1", 1).build()},
      {"octa", tagged("OCTA", 8).build()},
      {"mods-grave", tagged("M.K.", 8).restart(0).build()},
      {"junk-orders",
       tagged("M.K.", 4).order_entry(9, 0xFF).patterns(2).trailing(Bytes(300000, 0x11)).build()},
      {"tdz6", tagged("TDZ6", 6).build()},
      {"6chn", tagged("6CHN", 6).build()},
      {"10ch", tagged("10CH", 10).build()},
      {"32ch", tagged("32CH", 32).build()},
      {"untagged", tagged("", 4).build()},
      {"every-period", every_period().build()},
      {"trailing", with_notes(ModuleBuilder().tag("M.K.").trailing({0xDE, 0xAD, 0, 0xFF})).build()},
      // A tag no family knows, of bytes outside printable ASCII and NUL:
      // the file reads as a 15-instrument module.
      {"unknown-tag",
       with_notes(ModuleBuilder().tag(std::string("\x00\xE9\x7F\xFF", 4)), 15).build()},
      {"short-header", cut(mk, 1000)},
      {"short-patterns", cut(mk, 1084 + 1024 + 100)},
      {"short-samples", cut(mk, mk.size() - 50)},
      {"empty", {}},
  };
}

std::vector<std::pair<std::string, std::string>> orders_lists() {
  return {
      {"nothing", "[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n"},
      {"both",
       "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4181\n3=44100\n"
       "[CHCONV]\nactive=1\n1=2\n2=3\n3=4\n4=1\n"},
      // Rates at both ends of the range push notes past both limits.
      {"clamping",
       "[srconv]\r\nactive=$1\r\nmin_per=0x6C\r\nmax_per=907\r\nbase_freq=9000\r\n"
       "1=500\r\n2=50000\r\n4=8000\r\n[CHCONV]\r\nactive=0\r\n"},
      {"duplicate-channel", "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n2=1\n3=1\n"},
      {"wide-channels", "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=6\n6=1\n"},
      {"warnings",
       "[SRCONV]\nactive=1\nmin_per=54 ; low\nmax_per=1814\nbase_freq=8363\n01=16726\n2=16726\n"
       "[SRCONVV]\nx=1\n[CHCONV]\nactive=true\nnot a key\n"},
      {"out-of-range",
       "[SRCONV]\nactive=1\nmin_per=113\nmax_per=1814\nbase_freq=8363\n[CHCONV]\nactive=0\n"},
      {"missing-section", "[SRCONV]\nactive=0\n"},
      {"empty-list", ""},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_web_cases DIRECTORY\n", stderr);
    return 1;
  }
  const std::string directory = argv[1];
  for (const auto& [name, bytes] : modules()) {
    if (!vandrel::tools::write_bytes(directory + "/" + name + ".mod", bytes)) return 1;
  }
  for (const auto& [name, text] : orders_lists()) {
    if (!vandrel::tools::write_bytes(directory + "/" + name + ".ini",
                                     Bytes(text.begin(), text.end()))) {
      return 1;
    }
  }
  return 0;
}

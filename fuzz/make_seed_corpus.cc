// Writes the fuzz target's seed corpus: valid modules of several layouts
// (pattern pairs, bytes after the tag and a ProTracker 3.6 file among
// them), each paired with an orders list that exercises one or both
// sections.
// Usage: make_seed_corpus DIRECTORY
#include <cstdio>
#include <string>
#include <vector>

#include "module_builder.h"

namespace {

using vandrel::tools::Bytes;
using vandrel::tools::ModuleBuilder;

// The list's length goes first, in two bytes with the low byte first, so the module's start can be
// found without a separator: a list of 300 bytes begins 0x2C 0x01. Two bytes hold lengths up to
// 65535.
Bytes seed(const std::string& list, const Bytes& module) {
  Bytes out{static_cast<std::uint8_t>(list.size() & 0xFF),
            static_cast<std::uint8_t>(list.size() >> 8)};
  out.insert(out.end(), list.begin(), list.end());
  out.insert(out.end(), module.begin(), module.end());
  return out;
}

// Works on its own copy of the builder and returns it, so calls can be nested. `channels` must
// match the builder's channel count.
ModuleBuilder notes(ModuleBuilder module, int channels) {
  for (int row = 0; row < 64; row += 3) {
    for (int c = 0; c < channels; ++c) {
      // Periods span 113..1012 and mostly fall between table notes; sample 0 leaves a note without
      // a named sample. Row 3, channel index 1 gives sample 2, period 113 + 202 = 315, effect 3,
      // parameter 1.
      module.cell(0, row, c,
                  {(row + c) % 5 == 0 ? 0 : (row / 3 + c) % 32, 113 + (row * 37 + c * 91) % 900,
                   row % 16, c});
    }
  }
  return module;
}

// Notes as Soundtracker wrote them, which players read in a module without
// a tag: periods of its table, samples 1..15.
ModuleBuilder soundtracker_notes(ModuleBuilder module) {
  const int periods[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                         428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                         214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
  for (int row = 0; row < 64; row += 3) {
    for (int c = 0; c < 4; ++c) {
      // Row 3, channel index 1 gives sample 3 and periods[10] = 480. The offset of 7 per channel
      // lets the rows together reach every table entry.
      module.cell(0, row, c,
                  {(row + c) % 5 == 0 ? 0 : 1 + (row / 3 + c) % 15, periods[(row + c * 7) % 36],
                   row % 16, c});
    }
  }
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seed_corpus DIRECTORY\n", stdout);
    return 1;
  }
  // Sample 1 has twice the base rate and sample 2 about half; the channel map rotates the first
  // four channels.
  const std::string both =
      "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4181\n3=44100\n"
      "[CHCONV]\nactive=1\n1=2\n2=3\n3=4\n4=1\n";
  // Varies the spelling: lowercase heading, CRLF line ends, and prefixed numbers, 0x36 being 54
  // again.
  const std::string rates =
      "[srconv]\r\nactive=$1\r\nmin_per=0x36\r\nmax_per=4095\r\nbase_freq=9000\r\n"
      "5=500\r\n31=50000\r\n[CHCONV]\r\nactive=0\r\n";
  const std::string channels = "; swap\n[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=8\n8=1\n5='5'\n";
  const std::string nothing = "[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n";
  // Each name becomes a file name, so it must be unique. FLT8 stores a pattern as a pair, hence
  // song entries 0 and 2.
  const std::vector<std::pair<std::string, Bytes>> seeds = {
      {"mk-both", seed(both, notes(ModuleBuilder().tag("M.K.").song({0}), 4).build())},
      {"untagged-rates", seed(rates, soundtracker_notes(ModuleBuilder().tag("").song({0}).sample(
                                                            1, {"s", Bytes(64, 0x10)}))
                                         .build())},
      {"8chn-channels",
       seed(channels, notes(ModuleBuilder().tag("8CHN").channels(8).song({0}), 8).build())},
      {"32ch-both",
       seed(both, notes(ModuleBuilder().tag("32CH").channels(32).song({0}), 32).build())},
      {"flt4-nothing",
       seed(nothing, notes(ModuleBuilder().tag("FLT4").song({0}).trailing({1, 2, 3}), 4).build())},
      {"flt8-both",
       seed(
           both,
           notes(ModuleBuilder().tag("FLT8").channels(8).pattern_pairs().song({0, 2}), 8).build())},
      {"fa06-both",
       seed(both,
            notes(ModuleBuilder().tag("FA06").channels(6).after_tag({0, 0x40, 0, 0}).song({0}), 6)
                .build())},
      {"pt36-both",
       seed(both, vandrel::tools::protracker36_file(
                      notes(ModuleBuilder().tag("M.K.").song({0}), 4).build(), "comment"))},
  };
  for (const auto& [name, bytes] : seeds) {
    // The first failed write ends the run, leaving the seeds already written in place.
    if (!vandrel::tools::write_bytes(std::string(argv[1]) + "/" + name, bytes)) return 1;
  }
  return 0;
}

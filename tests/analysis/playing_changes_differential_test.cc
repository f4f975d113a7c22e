// The conversion's playing-changes findings, which read of source and output
// only what each finding needs, against the same findings worked out in
// full (playing_changes_reference.h): on random modules of several layouts
// converted by random lists, and on the fuzz corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/playing_changes.h"
#include "module/pattern_grid.h"
#include "module_builder.h"
#include "orders/read_conversion_orders.h"
#include "pipeline/conversion_run.h"
#include "playing_changes_reference.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

// What the findings were, by label, over all cases.
using KindCounts = std::map<std::string, int>;

// The finding's kind, with the player of a tracker change and the kind of
// carried damage.
std::string label(const Finding& finding) {
  std::string text(finding_kind(finding));
  if (const auto* changed = std::get_if<TrackerChanged>(&finding.values)) {
    text += changed->libopenmpt ? " (libopenmpt)" : " (libxmp)";
  }
  if (const auto* damage = std::get_if<CarriedDamage>(&finding.values)) {
    text += " (" + damage->kind + ")";
  }
  return text;
}

std::string labels(const Findings& findings) {
  std::string text;
  for (const Finding& finding : findings) {
    text += label(finding);
    if (const auto* rows = std::get_if<GlobalEffectsReordered>(&finding.values)) {
      text += " (" + std::to_string(rows->rows) + " rows)";
    }
    text += "; ";
  }
  return text;
}

// The first `count` bytes of the image, as the head of a module of its size.
ModuleImage head_of(const ModuleImage& image, std::size_t count) {
  ModuleImage head;
  EXPECT_TRUE(ModuleImage::allocate_head(count, image.size(), &head));
  const std::span<const std::uint8_t> bytes = image.range(0, count);
  std::copy(bytes.begin(), bytes.end(), head.all().begin());
  return head;
}

// Converts the module by the list as a run does and expects the same
// findings both ways, the output held whole (as a module loaded whole) and
// as its head (as a streamed one); counts them into *counts. A module the
// run refuses, or a list it refuses for it, is passed over.
void expect_same_findings(const Bytes& module, const std::string& list, KindCounts* counts) {
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(module, &image));
  ModuleDescription description;
  if (!describe_module(image, {}, &description).ok()) return;
  const ModuleLayout layout = *description.layout;
  ConversionOrders orders;
  ListNotes notes;
  if (validate_conversion_orders(OrdersListReader::from_text(list), layout.channels, &orders,
                                 &notes)) {
    return;
  }
  const ModuleImage source = head_of(image, grid_end(layout));
  RunReport report;
  RetuneReport retune;
  apply_conversions(image, layout, orders, &report, &retune);
  const Findings expected = playing_changes_in_full(source, image, layout, orders);
  const Findings found = playing_changes(source, image, layout, orders);
  EXPECT_EQ(found, expected) << "found: " << labels(found) << "\nexpected: " << labels(expected)
                             << "\nlist:\n"
                             << list;
  EXPECT_EQ(playing_changes(source, head_of(image, grid_end(layout)), layout, orders), expected)
      << "the output as its head";
  ++(*counts)["cases"];
  for (const Finding& finding : found) ++(*counts)[label(finding)];
}

struct Shape {
  std::string tag;  // "" for 15 instruments
  int channels;
  bool pairs = false;
};

int pick(std::mt19937& random, int lowest, int highest) {
  return std::uniform_int_distribution<int>(lowest, highest)(random);
}

bool chance(std::mt19937& random, int percent) { return pick(random, 0, 99) < percent; }

// A period: none, on the note table, or, unless `classic`, outside 108..907
// or anything.
int random_period(std::mt19937& random, bool classic) {
  const int roll = pick(random, 0, classic ? 79 : 99);
  if (roll < 30) return 0;
  if (roll < 80) return 113 + pick(random, 0, 106) * 7;
  if (roll < 90) return chance(random, 50) ? pick(random, 20, 107) : pick(random, 908, 1814);
  return pick(random, 1, 4095);
}

// An effect, one in four of them global (Bxx, Dxx, Fxx, E6x, EEx).
void random_effect(std::mt19937& random, Note* note) {
  if (chance(random, 25)) {
    const int globals[] = {0xB, 0xD, 0xF, 0xE, 0xE};
    const int which = pick(random, 0, 4);
    note->effect = globals[which];
    note->param = which == 3   ? 0x60 | pick(random, 0, 15)
                  : which == 4 ? 0xE0 | pick(random, 0, 15)
                               : pick(random, 0, 3);
  } else {
    note->effect = pick(random, 0, 15);
    note->param = pick(random, 0, 255);
  }
}

// A module of the shape with random cells, song, restart byte and samples;
// some name sample numbers past the records, have loops past their end or
// sample data cut short.
Bytes random_module(std::mt19937& random, const Shape& shape) {
  ModuleBuilder module;
  module.tag(shape.tag).channels(shape.channels);
  if (shape.pairs) module.pattern_pairs();
  const int patterns = pick(random, 1, 3);
  std::vector<int> song(static_cast<std::size_t>(pick(random, 1, 5)));
  for (int& order : song) order = pick(random, 0, patterns - 1) * (shape.pairs ? 2 : 1);
  module.song(song).patterns(patterns);
  const int restarts[] = {0x7F, 0x78, 0, static_cast<int>(song.size()), pick(random, 0, 255)};
  module.restart(restarts[pick(random, 0, 4)]);
  const int instruments = module.instrument_count();
  const bool names_missing = chance(random, 30);
  const bool classic = chance(random, 50);  // notes and loops a ProTracker could have written
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < kRowsPerPattern; ++row) {
      for (int c = 0; c < shape.channels; ++c) {
        Note note;
        note.period = random_period(random, classic);
        const int roll = pick(random, 0, 99);
        note.sample = roll < 60                     ? 0
                      : roll < 97 || !names_missing ? pick(random, 1, instruments)
                                                    : pick(random, instruments + 1, 255);
        random_effect(random, &note);
        module.cell(p, row, c, note);
      }
    }
  }
  std::size_t sample_bytes = 0;
  for (int s = 1; s <= pick(random, 1, 8); ++s) {
    const int length = 2 * pick(random, 1, 100);
    const int loop = chance(random, 15) ? length : 0;  // a loop from the end runs past it
    const int loop_length = classic || chance(random, 50) ? 2 * pick(random, 1, 50) : 0;
    module.sample(s, {"s", Bytes(static_cast<std::size_t>(length), 0x20), 64, pick(random, 0, 15),
                      loop, loop_length});
    sample_bytes += static_cast<std::size_t>(length);
  }
  Bytes bytes = module.build();
  if (chance(random, 20)) bytes.resize(bytes.size() - std::min<std::size_t>(sample_bytes, 37));
  return bytes;
}

std::string random_list(std::mt19937& random, int channels) {
  std::string list = "[SRCONV]\n";
  const bool retunes = chance(random, 60);
  if (retunes) {
    const char* limits[] = {"min_per=54\nmax_per=1814\n", "min_per=108\nmax_per=907\n",
                            "min_per=20\nmax_per=4095\n"};
    const int rates[] = {16726, 4181, 22050, 11025, 9000, 8000};
    list += "active=1\n" + std::string(limits[pick(random, 0, 2)]) + "base_freq=8363\n";
    for (int s = 1; s <= 8; ++s) {
      if (chance(random, 50))
        list += std::to_string(s) + "=" + std::to_string(rates[pick(random, 0, 5)]) + "\n";
    }
    if (chance(random, 30)) list += "method=notes\n";
    if (chance(random, 30)) list += "sample_order=song\n";
  } else {
    list += "active=0\n";
  }
  list += "[CHCONV]\n";
  if (!chance(random, retunes ? 40 : 80)) return list + "active=0\n";
  list += "active=1\n";
  std::vector<int> map(static_cast<std::size_t>(channels));
  for (int c = 0; c < channels; ++c) map[static_cast<std::size_t>(c)] = c;
  const int kind = pick(random, 0, 2);
  if (kind == 0) {  // two channels exchanged
    std::swap(map[static_cast<std::size_t>(pick(random, 0, channels - 1))],
              map[static_cast<std::size_t>(pick(random, 0, channels - 1))]);
  } else if (kind == 1) {  // a shuffle
    std::shuffle(map.begin(), map.end(), random);
  } else {  // channels dropped and duplicated
    for (int& source : map) {
      if (chance(random, 40)) source = pick(random, 0, channels - 1);
    }
  }
  for (int c = 0; c < channels; ++c) {
    list +=
        std::to_string(c + 1) + "=" + std::to_string(map[static_cast<std::size_t>(c)] + 1) + "\n";
  }
  return list;
}

TEST(PlayingChangesDifferential, RandomModulesGiveTheFindingsOfTheFullAnalysis) {
  const Shape shapes[] = {{"M.K.", 4},       {"M!K!", 4}, {"N.T.", 4}, {"PATT", 4}, {"", 4},
                          {"FLT8", 8, true}, {"8CHN", 8}, {"TDZ3", 3}, {"32CH", 32}};
  std::mt19937 random(20270103);
  KindCounts counts;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.tag.empty() ? "15 instruments" : shape.tag);
    for (int module = 0; module < 24; ++module) {
      const Bytes bytes = random_module(random, shape);
      for (int list = 0; list < 6; ++list) {
        expect_same_findings(bytes, random_list(random, shape.channels), &counts);
      }
    }
  }
  // Every finding came up.
  for (const char* kind :
       {"unchanged_copy", "tracker_changed (libxmp)", "tracker_changed (libopenmpt)",
        "global_effects_reordered", "carried_damage (sample_number_above_instruments)",
        "carried_damage (loop_past_end)", "carried_damage (truncated_sample_data)",
        "carried_damage (restart_past_song_end)"}) {
    EXPECT_GT(counts[kind], 0) << kind;
  }
}

TEST(PlayingChangesDifferential, TheFuzzCorpusGivesTheFindingsOfTheFullAnalysis) {
  KindCounts counts;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(VANDREL_SOURCE_DIR) + "/fuzz/corpus")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    const Bytes input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Two bytes of the list's length, the list, the module.
    ASSERT_GE(input.size(), 2u);
    const std::size_t length = std::min<std::size_t>(input[0] | input[1] << 8, input.size() - 2);
    const std::string list(input.begin() + 2,
                           input.begin() + 2 + static_cast<std::ptrdiff_t>(length));
    expect_same_findings(
        Bytes(input.begin() + 2 + static_cast<std::ptrdiff_t>(length), input.end()), list, &counts);
  }
  EXPECT_GT(counts["cases"], 0);
}

}  // namespace
}  // namespace vandrel::testing

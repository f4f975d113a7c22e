// The repair of generated modules, one damage or one layout a case: which
// kinds are made and which are left with which reason, what the output
// holds, its health without the kinds made, its changes exactly the bytes
// that differ, and the receipt that undoes it.
#include "repair/repair_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "analysis/module_info.h"
#include "byte_changes.h"
#include "image_of.h"
#include "module/period_table.h"
#include "module_builder.h"
#include "repair/receipt_undo.h"
#include "report/repair_receipt.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using Cause = RepairReason::Cause;

// Signed 8-bit samples of +64 for 16 bytes, then -64 for 16, repeating every 32. No byte is ever
// 0, so zeros that a repair appends can't be mistaken for the wave itself.
Bytes square_wave(std::size_t length) {
  Bytes wave(length);
  for (std::size_t i = 0; i < length; ++i) wave[i] = i % 32 < 16 ? 0x40 : 0xC0;
  return wave;
}

// `patterns` patterns of `channels` channels, each with a few notes of
// samples 1 and 2 (64 bytes each, looped whole) on the table's C-1..B-3;
// the song plays them in order.
ModuleBuilder plain(const std::string& tag = "M.K.", int channels = 4, int patterns = 1) {
  // Most cases start from this module and expect an exact set of notes, so anything a repair could
  // report here would turn up in those cases too. The healthy case pins that down.
  ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(p);
  module.tag(tag).channels(channels).song(song);
  for (int p = 0; p < patterns; ++p) {
    for (int c = 0; c < channels; ++c) {
      // Each pattern gets its own semitone, so up to 12 patterns differ and none counts as a
      // duplicate. Pattern 0 gets 428 and pattern 1 the next note up; a 13th pattern would repeat
      // pattern 0.
      module.cell(p, 0, c, {1 + c % 2, table_period(kNoteC1 + 12 + p % 12)});
      // Sample number 0 with a period: a note that names no sample of its own.
      module.cell(p, 32, c, {0, 214});
    }
  }
  // The loop runs from 0 to 64, exactly the sample's length, so the base module has no loop past
  // its end. A case that needs one replaces this sample.
  module.sample(1, {"one", square_wave(64), 48, 0, 0, 64});
  module.sample(2, {"two", square_wave(64), 48, 0, 0, 64});
  return module;
}

// A Mod's Grave module: 8 channels behind M.K., restart 0, full volume.
ModuleBuilder mods_grave(int patterns) {
  ModuleBuilder module = plain("M.K.", 8, patterns);
  module.restart(0);
  // Replaces the samples of volume 48 that plain() set. With a volume below 64 or a restart other
  // than 0, libopenmpt's rule reads an M.K. file of this size as 4 channels.
  module.sample(1, {"one", square_wave(64), 64, 0, 0, 64});
  module.sample(2, {"two", square_wave(64), 64, 0, 0, 64});
  return module;
}

// Takes the bytes by value, so the caller's module stays whole. The count must not exceed the
// size, since the unsigned subtraction would wrap around.
Bytes cut(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

// The record's loop start and length in bytes.
std::pair<int, int> loop_of(const Bytes& module, int number) {
  const std::size_t at = instrument_record_at(number);
  // Both fields are 16-bit counts of words, high byte first. A loop start of 32 bytes is stored as
  // 0x00 0x10, and 16 * 2 gives 32 back.
  return {(module[at + 26] << 8 | module[at + 27]) * 2,
          (module[at + 28] << 8 | module[at + 29]) * 2};
}

// Detects the layout afresh from the bytes given, so a repaired output is judged as a reader would
// see it, even when its tag or size has changed. Several problems of one kind become one entry.
std::set<HealthKind> health_kinds(const Bytes& bytes) {
  const ModuleImage image = image_of(bytes);
  std::set<HealthKind> kinds;
  for (const HealthProblem& problem : analyse_module(image, detect_layout(image)).health) {
    kinds.insert(problem.kind);
  }
  return kinds;
}

// One module, the kinds requested and the result expected. The three sets are compared exactly, so
// a kind that is reported but not listed fails the case just as a missing one does. A kind may
// stand in both made and not_made when some of its places are repaired and others left.
struct Case {
  std::string name;
  Bytes module;
  std::vector<std::string> also = {};
  std::vector<std::string> only = {};
  std::set<RepairKind> made = {};  // made, the music kept
  // Made because --also asked for them, though the music changes.
  std::set<RepairKind> sounding_different = {};
  std::set<std::pair<RepairKind, Cause>> not_made = {};
  std::function<void(const Bytes& source, const Bytes& output)> check = {};
};

// A note outside C-1..B-3 (B-0) in the cells libopenmpt looks at: no
// sample is lengthened to its loop's end. The note itself is told.
ModuleBuilder outside_amiga(ModuleBuilder module) {
  // Row 1 is empty in the modules built by plain() and mods_grave(), whose notes are on rows 0 and
  // 32, so no existing note is lost. In 4 channels this is cell 4, early in the scan.
  module.cell(0, 1, 0, {1, 907});
  return module;
}
// Expected in each case that holds a period of 907 or 0xFFF, whatever else the case is about,
// because such a note is reported and left as it is.
const std::pair<RepairKind, Cause> kOutsideTold = {RepairKind::kPeriodOutsideAmigaRange,
                                                   Cause::kKeepsNoMusic};

// The builder's own calls change it in place. This helper and those below work on a copy instead,
// so a shared base such as long_sample can serve several cases, and calls can be nested.
ModuleBuilder with_sample(ModuleBuilder module, int number, const tools::Sample& sample) {
  module.sample(number, sample);
  return module;
}

ModuleBuilder with_restart(ModuleBuilder module, int restart) {
  module.restart(restart);
  return module;
}

// Leaving out a pattern that already has cells makes it unplayed: {0, 2} over three patterns
// leaves pattern 1 stored but not played.
ModuleBuilder with_song(ModuleBuilder module, const std::vector<int>& song) {
  module.song(song);
  return module;
}

// For the scan cases, count the cells: in 8 channels, pattern 1, row 10, channel 3 is cell 512 +
// 10 * 8 + 3 = 595, counted from 0, beyond the 512 that are looked at.
ModuleBuilder with_cell(ModuleBuilder module, int pattern, int row, int channel,
                        const tools::Note& note) {
  module.cell(pattern, row, channel, note);
  return module;
}

std::vector<Case> cases() {
  // The sample data is 64 + 2000 bytes at the end of the file. Cutting 260 leaves 1740 bytes of
  // sample 2; cutting 2030 removes all of sample 2 and the last 30 bytes of sample 1.
  const ModuleBuilder long_sample = with_sample(plain(), 2, {"long", square_wave(2000), 48});
  // Three loops on 64 bytes of data. This one ends at 96 and is clamped to 32..64. The next ends
  // at 80, but with its start read as 16 bytes it ends at 64 and fits. The odd one would start at
  // byte 17 and end at 63, which fits too, but 17 bytes can't be stored as whole words.
  const tools::Sample past_end = {"loop", square_wave(64), 48, 0, 32, 64};
  const tools::Sample in_bytes = {"bytes", square_wave(64), 48, 0, 32, 48};
  const tools::Sample odd = {"odd", square_wave(64), 48, 0, 34, 46};
  // The values are captured by copy because the check runs after cases() has returned; references
  // to these parameters would dangle.
  const auto loop_is = [](int start, int length) {
    return [=](const Bytes&, const Bytes& output) {
      EXPECT_EQ(loop_of(output, 1), std::pair(start, length));
    };
  };
  // With 0 it demands an unchanged size: when only the restart is looked at, the 100 bytes missing
  // from sample 2 must stay missing.
  const auto size_less = [](std::size_t count) {
    return [=](const Bytes& source, const Bytes& output) {
      EXPECT_EQ(output.size() + count, source.size());
    };
  };
  ModuleBuilder stored_twice = plain("M.K.", 4, 3);
  // Overwrites pattern 2's own notes on row 0 with pattern 0's 428. Row 32 is the same in both
  // already, so the two patterns become identical.
  for (int c = 0; c < 4; ++c) stored_twice.cell(2, 0, c, {1 + c % 2, 428});
  return {
      {.name = "a healthy module",
       .module = plain().build(),
       .check = [](const Bytes& source, const Bytes& output) { EXPECT_EQ(output, source); }},
      {.name = "sample data cut short",
       .module = cut(long_sample.build(), 260),
       .made = {RepairKind::kTruncatedSampleData},
       .check =
           [](const Bytes& source, const Bytes& output) {
             // The size must hold before the last 260 bytes are compared; the assertion leaves
             // only this check, not the whole test.
             ASSERT_EQ(output.size(), source.size() + 260);
             EXPECT_EQ(Bytes(output.end() - 260, output.end()), Bytes(260, 0));
           }},
      {.name = "the file ending inside the first sample",
       .module = cut(long_sample.build(), 2030),
       .made = {RepairKind::kTruncatedSampleData}},
      {.name = "a loop past the end, clamped",
       .module = with_sample(outside_amiga(plain()), 1, past_end).build(),
       .made = {RepairKind::kLoopPastEnd},
       .not_made = {kOutsideTold},
       .check = loop_is(32, 32)},
      {.name = "a loop past the end of a lengthened sample",
       .module = with_sample(plain(), 1, past_end).build(),
       .not_made = {{RepairKind::kLoopPastEnd, Cause::kPlayedOtherwise}}},
      {.name = "a lengthened sample's loop, asked for",
       .module = with_sample(plain(), 1, past_end).build(),
       .also = {"loop_past_end"},
       .sounding_different = {RepairKind::kLoopPastEnd},
       .check = loop_is(32, 32)},
      {.name = "a loop start that fits in bytes",
       .module = with_sample(outside_amiga(plain()), 1, in_bytes).build(),
       .made = {RepairKind::kLoopPastEnd},
       .not_made = {kOutsideTold},
       .check = loop_is(16, 48)},
      {.name = "a loop libopenmpt starts at an odd byte",
       .module = with_sample(outside_amiga(plain()), 1, odd).build(),
       .not_made = {{RepairKind::kLoopPastEnd, Cause::kLoopNotInWords}, kOutsideTold}},
      {.name = "a restart past the song's end",
       .module = with_restart(plain("M.K.", 4, 2), 5).build(),
       .made = {RepairKind::kRestartPastSongEnd},
       .check = [](const Bytes&, const Bytes& output) { EXPECT_EQ(output[951], 0); }},
      {.name = "only the restart looked at",
       .module = cut(with_restart(long_sample, 5).build(), 100),
       .only = {"restart_past_song_end"},
       .made = {RepairKind::kRestartPastSongEnd},
       .check = size_less(0)},
      // With restart 0, the file has the records and the size of Mod's
      // Grave's; read as 4 channels, its second half is trailing data.
      {.name = "a restart of 0 that would make a Mod's Grave module",
       .module = with_restart(mods_grave(1), 5).build(),
       .not_made = {{RepairKind::kRestartPastSongEnd, Cause::kLayoutOtherwise},
                    {RepairKind::kTrailingData, Cause::kOnlyWhenAsked}}},
      {.name = "Mod's Grave, a note outside C-1..B-3 scanned",
       .module = outside_amiga(mods_grave(2)).build(),
       .made = {RepairKind::kModsGrave},
       .not_made = {kOutsideTold},
       .check =
           [](const Bytes&, const Bytes& output) {
             // The tag now states the 8 channels that were previously inferred from the file's
             // size, restart byte and volumes.
             EXPECT_EQ(Bytes(output.begin() + 1080, output.begin() + 1084),
                       (Bytes{'8', 'C', 'H', 'N'}));
           }},
      {.name = "Mod's Grave, notes of C-1..B-3 alone",
       .module = mods_grave(2).build(),
       .not_made = {{RepairKind::kModsGrave, Cause::kPlayedOtherwise}}},
      // Pattern 1's row 10 lies past the first 2 x 256 cells, all of pattern 0.
      {.name = "Mod's Grave, a note outside C-1..B-3 not scanned",
       .module = with_cell(mods_grave(2), 1, 10, 3, {1, 907}).build(),
       .not_made = {{RepairKind::kModsGrave, Cause::kPlayedOtherwise}, kOutsideTold}},
      {.name = "Mod's Grave retagged though not scanned, asked for",
       .module = with_cell(mods_grave(2), 1, 10, 3, {1, 907}).build(),
       .also = {"mods_grave"},
       .sounding_different = {RepairKind::kModsGrave},
       .not_made = {kOutsideTold}},
      {.name = "off-table periods, not asked for",
       .module = with_cell(plain(), 0, 8, 2, {1, 430}).build(),
       .not_made = {{RepairKind::kOffTableNotes, Cause::kOnlyWhenAsked}}},
      {.name = "off-table periods, asked for",
       .module = with_cell(with_cell(plain(), 0, 8, 2, {1, 430}), 0, 9, 1, {1, 0xFFF}).build(),
       .also = {"off_table_notes"},
       .made = {RepairKind::kOffTableNotes},
       .not_made = {{RepairKind::kOffTableNotes, Cause::kPeriodIsNoNote}, kOutsideTold},
       .check =
           [](const Bytes&, const Bytes& output) {
             // The pattern data starts at 1084 and a cell takes 4 bytes: row 8, channel 2 is cell
             // 34, at 1084 + 136 = 1220. The low four bits of its first byte are the period's top
             // bits, so 428 reads as 0x1 and 0xAC.
             const std::size_t at = 1084 + (8 * 4 + 2) * 4;
             EXPECT_EQ((output[at] & 0x0F) << 8 | output[at + 1], 428);
           }},
      {.name = "trailing bytes, asked for",
       .module =
           [] {
             ModuleBuilder module = plain();
             module.trailing(Bytes(300, 0x5A));
             return module.build();
           }(),
       .also = {"trailing_data"},
       .made = {RepairKind::kTrailingData},
       .check = size_less(300)},
      {.name = "an unplayed pattern, asked for",
       .module = with_song(plain("M.K.", 4, 3), {0, 2}).build(),
       .also = {"unplayed_patterns"},
       .made = {RepairKind::kUnplayedPatterns},
       .check =
           [](const Bytes& source, const Bytes& output) {
             // One pattern of 64 rows, 4 channels and 4 bytes a cell is 1024 bytes. With pattern 1
             // gone, pattern 2 moves down, so the song {0, 2} must become {0, 1}.
             EXPECT_EQ(output.size(), source.size() - 1024);
             EXPECT_EQ(Bytes(output.begin() + 952, output.begin() + 954), (Bytes{0, 1}));
           }},
      // The unplayed pattern's B-0 keeps libopenmpt from ProTracker mode.
      {.name = "an unplayed pattern that decides libopenmpt's mode",
       .module = with_cell(with_song(plain("M.K.", 4, 2), {0}), 1, 3, 1, {2, 907}).build(),
       .also = {"unplayed_patterns"},
       .sounding_different = {RepairKind::kUnplayedPatterns},
       .not_made = {kOutsideTold}},
      {.name = "a pattern stored twice, asked for",
       .module = stored_twice.build(),
       .also = {"duplicate_patterns"},
       .made = {RepairKind::kDuplicatePatterns},
       .check =
           [](const Bytes& source, const Bytes& output) {
             EXPECT_EQ(output.size(), source.size() - 1024);
             // The third order entry now names pattern 0, the copy that is kept.
             EXPECT_EQ(Bytes(output.begin() + 952, output.begin() + 955), (Bytes{0, 1, 0}));
           }},
      {.name = "an unplayed pattern of a 15-instrument module, not asked for",
       .module = with_song(plain("", 4, 3), {0, 2}).build(),
       .not_made = {{RepairKind::kUnplayedPatterns, Cause::kOnlyWhenAsked}}},
      {.name = "an unplayed pattern of a 15-instrument module, asked for",
       .module = with_song(plain("", 4, 3), {0, 2}).build(),
       .also = {"unplayed_patterns"},
       .sounding_different = {RepairKind::kUnplayedPatterns}},
      {.name = "notes on a sample with no data",
       .module = with_cell(plain(), 0, 4, 3, {3, 428}).build(),
       .not_made = {{RepairKind::kNotesOnEmptySample, Cause::kKeepsNoMusic}}},
      {.name = "sample data cut short in a ProTracker 3.6 file",
       .module = tools::protracker36_file(cut(long_sample.build(), 100)),
       .not_made = {{RepairKind::kTruncatedSampleData, Cause::kInContainer}}},
  };
}

TEST(RepairPlan, MakesWhatKeepsTheMusicAndTellsWhyNotTheRest) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    RepairRequest request;
    std::string problem;
    // A misspelt kind stops the whole test here, later cases included, rather than running a case
    // with the wrong request.
    ASSERT_TRUE(add_repair_kinds(c.also, true, &request.also, &problem)) << problem;
    ASSERT_TRUE(add_repair_kinds(c.only, false, &request.only, &problem)) << problem;
    const ModuleImage image = image_of(c.module);
    const RepairResult result = repair_module(image, request);

    std::set<RepairKind> made, sounding_different;
    std::set<std::pair<RepairKind, Cause>> not_made;
    for (const RepairNote& note : result.notes) {
      // A note without a change must say why nothing was done. A note with a change counts as
      // sounding different if it carries a reason, and as keeping the music if it has none.
      if (!note.change) {
        ASSERT_TRUE(note.reason.has_value());
        not_made.insert({note.kind, note.reason->cause});
      } else {
        (note.reason ? sounding_different : made).insert(note.kind);
      }
    }
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(sounding_different, c.sounding_different);
    EXPECT_EQ(not_made, c.not_made);
    // Merged only after the comparisons above, which need the two sets apart. From here on, made
    // holds every kind that changed bytes.
    made.insert(sounding_different.begin(), sounding_different.end());
    if (made.empty()) {
      EXPECT_EQ(result.output, c.module);
    }

    // The kinds made are gone from the output's health, but for places a
    // repair of the kind left.
    const std::set<HealthKind> left = health_kinds(result.output);
    for (const RepairKind kind : made) {
      const auto left_place =
          std::find_if(not_made.begin(), not_made.end(),
                       [kind](const auto& entry) { return entry.first == kind; });
      // Off-table notes are such a kind: 430 becomes 428 but 0xFFF stays, so the output's health
      // may still report the kind.
      if (left_place != not_made.end()) continue;
      if (const std::optional<HealthKind> health = health_kind_of(kind)) {
        EXPECT_EQ(left.count(*health), 0u) << repair_kind_name(kind);
      }
    }
    std::vector<testing::ListedChange> listed;
    for (const ByteChange& change : result.changes) {
      // Both offsets are kept because source and output positions drift apart once a repair adds
      // or removes bytes.
      listed.push_back({change.offset, change.output_offset, change.before, change.after});
    }
    testing::expect_changes_make_output(c.module, result.output, listed);

    // The receipt undoes the repair.
    Receipt receipt;
    // The receipt goes through its JSON text and back, and the undo gets only that and the output.
    // Whatever the source needs must therefore be in the receipt, also when nothing was changed.
    ASSERT_TRUE(read_receipt(repair_receipt_json(c.module, result), &receipt, &problem)) << problem;
    std::vector<std::uint8_t> undone;
    ASSERT_TRUE(undo_repair(receipt, result.output, &undone, &problem)) << problem;
    EXPECT_EQ(undone, c.module);
    // Many cases set no check, and calling an empty std::function would throw.
    if (c.check) c.check(c.module, result.output);
  }
}

}  // namespace
}  // namespace vandrel

// The repair and undo modes of the command: their lines on each stream, the
// output and the receipt by file, by standard output and as JSON, the
// command lines they refuse, the statuses of a conversion, undoing byte for
// byte and refusing a file the receipt did not make; and the library's
// repair() and undo() giving what the command gives.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "byte_changes.h"
#include "numbers/hex_text.h"
#include "numbers/sha256.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using Json = nlohmann::json;
using tools::Bytes;

// These tests run the built command in a fresh scratch directory and compare its exit status, both
// streams and the files it leaves with exact expected text. Most start from one example module,
// whole or cut short, so the constants here spell out the one repair that the cut calls for. A
// receipt is checked by applying its listed changes to the source and comparing the result with
// the output, not against a stored copy. The undo tests first make a receipt with a repair run and
// then feed it back. The library tests make the same calls in process and hold them to the
// command's results.
const std::string kDemoSummary = summary(4, "M.K.", 2);
// The order is that of the lines on standard output in a successful run whose output goes to a
// file. Notes on repairs are not part of it: they go to standard error.
const std::string kRepairRun = kBanner + kLoaded + kDemoSummary + kWriteDone;
// The numbers follow from the cut in damaged_demo(): sample 4 is the last data in the file, so
// losing 260 bytes leaves it 2000 - 260 = 1740. Changing the cut or the example module means
// changing this line too.
const std::string kTruncatedLine =
    "vandrel: repair: truncated_sample_data: sample 4: 1740 of 2000 bytes -> 2000, the 260 "
    "missing added as zeros\n";

Bytes demo() { return read_file(VANDREL_EXAMPLES_DIR "/demo.mod"); }

Bytes damaged_demo() {
  Bytes bytes = demo();
  // The whole module has 5260 bytes, so this drops the last 260, all of them sample data. The
  // header and patterns stay whole, and the module still loads.
  bytes.resize(5000);
  return bytes;
}

// Captured output is a string while files are read as bytes; this lets the two be compared
// directly.
Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The receipt's changes as the shared check takes them.
std::vector<ListedChange> receipt_changes(const Json& receipt) {
  std::vector<ListedChange> changes;
  for (const Json& change : receipt["changes"]) {
    // The two offsets differ once an earlier change has altered the length: one counts in the
    // source, the other in the output.
    ListedChange listed{change["offset"], change["output_offset"], {}, {}};
    EXPECT_TRUE(bytes_of_hex(change["old"].get<std::string>(), &listed.before));
    EXPECT_TRUE(bytes_of_hex(change["new"].get<std::string>(), &listed.after));
    // A receipt may leave out either count, which then reads as 0.
    const std::size_t removed = change.value("removed", 0), added = change.value("added", 0);
    // The counts are the net change in length, so at most one of them is above 0. With no old
    // bytes and 260 new ones, removed must be 0 and added 260. Comparing before subtracting keeps
    // the unsigned difference from wrapping around.
    EXPECT_EQ(removed, listed.before.size() > listed.after.size()
                           ? listed.before.size() - listed.after.size()
                           : 0);
    EXPECT_EQ(added, listed.after.size() > listed.before.size()
                         ? listed.after.size() - listed.before.size()
                         : 0);
    changes.push_back(std::move(listed));
  }
  return changes;
}

// Ties a receipt to both files by size and hash, then requires that its changes turn the source
// into the output. Text that is not JSON makes the parse throw, which fails the test.
void expect_receipt_of(const std::string& text, const Bytes& source, const Bytes& output) {
  const Json receipt = Json::parse(text);
  EXPECT_EQ(receipt["receipt"], "vandrel --repair");
  EXPECT_EQ(receipt["version"], VANDREL_PROJECT_VERSION);
  EXPECT_EQ(receipt["source"]["size"], source.size());
  EXPECT_EQ(receipt["source"]["sha256"], sha256_text(source));
  EXPECT_EQ(receipt["output"]["size"], output.size());
  EXPECT_EQ(receipt["output"]["sha256"], sha256_text(output));
  expect_changes_make_output(source, output, receipt_changes(receipt));
}

TEST(RepairMode, RepairsAsAConversionRunsAndTellsEachRepair) {
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  const ProcessResult run =
      run_vandrel(dir, {"--repair", "--receipt", "r.json", "damaged.mod", "fixed.mod"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kRepairRun);
  EXPECT_EQ(run.err, kTruncatedLine);
  const Bytes fixed = read_file(dir / "fixed.mod");
  // Fatal on a mismatch, because the next checks step 5000 bytes into the buffer.
  ASSERT_EQ(fixed.size(), demo().size());
  // The repair may only append: the bytes that survived the cut must come through unchanged, and
  // the rest must be zeros, not the lost sample data.
  EXPECT_EQ(Bytes(fixed.begin(), fixed.begin() + 5000), damaged_demo());
  EXPECT_EQ(Bytes(fixed.begin() + 5000, fixed.end()), Bytes(260, 0));
  const Bytes receipt = read_file(dir / "r.json");
  // An empty file has no last byte to look at, so the test stops here in that case.
  ASSERT_FALSE(receipt.empty());
  EXPECT_EQ(receipt.back(), '\n');
  expect_receipt_of(std::string(receipt.begin(), receipt.end()), damaged_demo(), fixed);
  const Json repairs = Json::parse(std::string(receipt.begin(), receipt.end()))["repairs"];
  ASSERT_EQ(repairs.size(), 1u);
  EXPECT_EQ(repairs[0]["kind"], "truncated_sample_data");
  EXPECT_EQ(repairs[0]["place"], "sample 4");
  EXPECT_EQ(repairs[0]["made"], true);
}

TEST(RepairMode, AHealthyModuleHasNothingToRepairAndIsCopied) {
  ScratchDir dir;
  dir.write("demo.mod", demo());
  const ProcessResult run = run_vandrel(dir, {"--repair", "demo.mod", "copy.mod"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kRepairRun);
  // Finding nothing to repair is a success: the note goes to standard error, and the output is
  // still written.
  EXPECT_EQ(run.err, "vandrel: nothing to repair\n");
  EXPECT_EQ(read_file(dir / "copy.mod"), demo());
}

TEST(RepairMode, RepairsInPlace) {
  ScratchDir dir;
  dir.write("m.mod", damaged_demo());
  const ProcessResult run = run_vandrel(dir, {"--repair", "--receipt", "r.json", "m.mod", "m.mod"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file(dir / "m.mod").size(), demo().size());
  // The listing also shows that no temporary file stays behind after the source is replaced.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"m.mod", "r.json"}));
}

TEST(RepairMode, JsonPrintsTheReceiptAloneOnStandardOutput) {
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  const ProcessResult json =
      run_vandrel(dir, {"--repair", "--json", "--receipt", "r.json", "damaged.mod", "fixed.mod"});
  EXPECT_EQ(json.exit_code, 0);
  // With standard output given over to the receipt, the usual lines move to standard error. There
  // the repair's note falls between the summary and the closing line, an order that separate
  // streams cannot show.
  EXPECT_EQ(json.err, kBanner + kLoaded + kDemoSummary + kTruncatedLine + kWriteDone);
  // Needed for the next check to mean anything: on empty output, find() gives npos and size() - 1
  // wraps to the same value, so they would compare equal.
  ASSERT_FALSE(json.out.empty());
  // The first newline being the last character proves both that there is just one line and that it
  // is ended.
  EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line";
  expect_receipt_of(json.out, damaged_demo(), read_file(dir / "fixed.mod"));
  EXPECT_EQ(bytes_of(json.out), read_file(dir / "r.json"));
}

TEST(RepairMode, TheReceiptOrTheModuleMayGoToStandardOutput) {
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  const ProcessResult receipt =
      run_vandrel(dir, {"--repair", "--receipt", "-", "damaged.mod", "fixed.mod"});
  EXPECT_EQ(receipt.exit_code, 0);
  EXPECT_EQ(receipt.err, kBanner + kLoaded + kDemoSummary + kTruncatedLine + kWriteDone);
  expect_receipt_of(receipt.out, damaged_demo(), read_file(dir / "fixed.mod"));
  const ProcessResult module = run_vandrel(dir, {"--repair", "damaged.mod", "-"});
  EXPECT_EQ(module.exit_code, 0);
  EXPECT_EQ(module.err, kBanner + kLoaded + kDemoSummary + kTruncatedLine + kWriteDone);
  // Compares with the file that the first run wrote, so the two runs have to stay in this order.
  EXPECT_EQ(bytes_of(module.out), read_file(dir / "fixed.mod"));
}

TEST(RepairMode, EndsWithTheStatusesOfAConversion) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  dir.write("short.mod", std::string(100, 'x'));
  // A directory cannot be replaced by a receipt file, which makes the last case fail on the
  // receipt while its module could have been written.
  std::filesystem::create_directory(dir / "folder");
  const Case cases[] = {
      {"a source that does not exist",
       {"--repair", "none.mod", "o.mod"},
       2,
       kBanner + "Can't open ProTracker source file!\n\n"},
      {"a source too short for a module",
       {"--repair", "short.mod", "o.mod"},
       7,
       kBanner + kLoaded + kSourceInvalid},
      {"an output that cannot be written",
       {"--repair", "damaged.mod", "no/such/o.mod"},
       6,
       kBanner + kLoaded + kDemoSummary + kWriteFailed},
      {"a receipt that cannot be written",
       {"--repair", "--receipt", "folder", "damaged.mod", "o.mod"},
       6,
       kBanner + kLoaded + kDemoSummary + kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult run = run_vandrel(dir, c.args);
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_EQ(run.out, c.out);
    // The directory is shared by the cases, so an output left by one would also fail those after
    // it. In the last case this shows that a failed receipt leaves no repaired module without one.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.mod"));
  }
}

TEST(RepairMode, RefusesCommandLinesItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
    std::string synopsis;
  };
  const Case cases[] = {
      {{"--repair", "a.mod"}, "expected 2 arguments (SOURCE OUTPUT), got 1", kRepairSynopsis},
      {{"--repair", "--only", "loops", "a.mod", "b.mod"},
       "'loops' is no kind of repair (the kinds: notes_on_empty_sample, "
       "sample_number_above_instruments, period_outside_amiga_range, restart_past_song_end, "
       "mods_grave, loop_past_end, off_table_notes, unplayed_patterns, duplicate_patterns, "
       "truncated_sample_data, trailing_data)",
       kRepairSynopsis},
      {{"--repair", "--also", "trailing_data,notes_on_empty_sample", "a.mod", "b.mod"},
       "notes_on_empty_sample is never repaired: no repair of it keeps the music",
       kRepairSynopsis},
      {{"--repair", "--json", "a.mod", "-"},
       "only one of OUTPUT, --receipt and --json can use standard output",
       kRepairSynopsis},
      {{"--repair", "--json", "--receipt", "-", "a.mod", "b.mod"},
       "only one of OUTPUT, --receipt and --json can use standard output",
       kRepairSynopsis},
      {{"--repair", "--receipt"}, "--receipt needs a value", kRepairSynopsis},
      {{"--repair", "--receipt", "a.mod", "a.mod", "b.mod"},
       "--receipt names SOURCE, which it would take the place of",
       kRepairSynopsis},
      {{"--repair", "--receipt", "a.mod", "b.mod", "a.mod"},
       "--receipt names OUTPUT, which it would take the place of",
       kRepairSynopsis},
      {{"--receipt", "r.json", "a.mod", "b.mod", "c.ini"},
       "--receipt goes with --repair",
       kConvertSynopsis},
      {{"--check", "--also", "trailing_data", "a.mod", "c.ini"},
       "--also goes with --repair",
       kCheckSynopsis},
      {{"--repair", "--info", "a.mod"}, "--repair and --info cannot be combined", kInfoSynopsis},
      {{"--undo", "r.json"},
       "expected 2 or 3 arguments (RECEIPT FILE [OUTPUT]), got 1",
       kUndoSynopsis},
      {{"--undo", "--json", "r.json", "a.mod"},
       "--json goes with --info, --check or --repair",
       kUndoSynopsis},
      // Together, a batch repair, which keeps each receipt in its report.
      {{"--repair", "--batch", "--receipt", "r.json", "--output-dir", "o", "m"},
       "--receipt goes with --repair alone: a batch repair writes each module's receipt in its "
       "report (--report FILE)",
       kBatchRepairSynopsis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The directory is empty, and none of the named files exist. Status 1 instead of the 2 for a
    // missing source therefore shows that the arguments are refused before any file is opened.
    ScratchDir dir;
    const ProcessResult run = run_vandrel(dir, c.args);
    EXPECT_EQ(run.exit_code, 1);
    // A batch's standard output holds its summary alone.
    EXPECT_EQ(run.out,
              c.synopsis == kBatchRepairSynopsis ? "" : kBanner + "Invalid parameter count!\n\n");
    // The hint must carry the synopsis of the mode the arguments were taken for, which differs
    // from case to case: --repair with --info gets that of --info.
    EXPECT_EQ(run.err, "vandrel: " + c.reason + "\n" + usage_hint(c.synopsis));
    EXPECT_TRUE(dir.entries().empty());
  }
}

TEST(UndoMode, PutsTheSourceBackByteForByte) {
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  // Everything below needs the receipt and the repaired file, so a failed repair ends the test.
  ASSERT_EQ(
      run_vandrel(dir, {"--repair", "--receipt", "r.json", "damaged.mod", "fixed.mod"}).exit_code,
      0);
  const ProcessResult undo = run_vandrel(dir, {"--undo", "r.json", "fixed.mod", "back.mod"});
  EXPECT_EQ(undo.exit_code, 0);
  EXPECT_EQ(undo.out, kBanner + kWriteDone);
  EXPECT_EQ(undo.err, "");
  EXPECT_EQ(read_file(dir / "back.mod"), damaged_demo());
  // In place, and to standard output.
  const ProcessResult out = run_vandrel(dir, {"--undo", "r.json", "fixed.mod", "-"});
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.err, kBanner + kWriteDone);
  EXPECT_EQ(bytes_of(out.out), damaged_demo());
  // Must come last: it replaces fixed.mod with the source, and the receipt then no longer matches
  // that file.
  EXPECT_EQ(run_vandrel(dir, {"--undo", "r.json", "fixed.mod"}).exit_code, 0);
  EXPECT_EQ(read_file(dir / "fixed.mod"), damaged_demo());
}

TEST(UndoMode, RefusesAFileTheReceiptDidNotMakeAndLeavesItAsItWas) {
  ScratchDir dir;
  dir.write("damaged.mod", damaged_demo());
  ASSERT_EQ(
      run_vandrel(dir, {"--repair", "--receipt", "r.json", "damaged.mod", "fixed.mod"}).exit_code,
      0);
  const Bytes fixed = read_file(dir / "fixed.mod");
  Bytes changed = fixed;
  // Flipping one bit keeps the size the same, so the hash alone can tell this file from the
  // receipt's output.
  changed[100] ^= 1;
  dir.write("fixed.mod", changed);
  const ProcessResult undo = run_vandrel(dir, {"--undo", "r.json", "fixed.mod"});
  EXPECT_EQ(undo.exit_code, 5);
  EXPECT_EQ(undo.out, kBanner + kOrdersInvalid);
  EXPECT_EQ(undo.err,
            "vandrel: 'fixed.mod' is not undone by receipt 'r.json': it is not the "
            "receipt's output: its SHA-256 is " +
                sha256_text(changed) + ", the output's " + sha256_text(fixed) + "\n");
  // Undoing without an OUTPUT argument writes over the file itself, so a refusal has to come
  // before any write.
  EXPECT_EQ(read_file(dir / "fixed.mod"), changed);
}

TEST(UndoMode, EndsWithTheStatusOfAListForAReceiptItCannotUse) {
  struct Case {
    const char* name;
    std::string receipt;  // none: not there
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"no receipt",
       {},
       4,
       kBanner + kOrdersOpenFailed,
       "vandrel: cannot open 'r.json': No such file or directory\n"},
      {"no JSON", "not json", 5, kBanner + kOrdersInvalid,
       "vandrel: receipt 'r.json': it is no JSON: at byte 0: not a JSON value\n"},
      {"no receipt of a repair", "{\"receipt\":\"other\"}", 5, kBanner + kOrdersInvalid,
       "vandrel: receipt 'r.json': it is no receipt of a repair (no \"receipt\": \"vandrel "
       "--repair\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case keeps a receipt written by one from being found by another, as the
    // first needs none to exist.
    ScratchDir dir;
    dir.write("m.mod", demo());
    if (!c.receipt.empty()) dir.write("r.json", c.receipt);
    const ProcessResult undo = run_vandrel(dir, {"--undo", "r.json", "m.mod"});
    EXPECT_EQ(undo.exit_code, c.status);
    EXPECT_EQ(undo.out, c.out);
    EXPECT_EQ(undo.err, c.err);
    EXPECT_EQ(read_file(dir / "m.mod"), demo());
  }
}

TEST(RepairLibrary, GivesWhatTheCommandGives) {
  struct Case {
    const char* name;
    Bytes module;
    std::vector<std::string> also;
  };
  Bytes trailing = demo();
  // The same 99 extra bytes serve two cases, with and without --also, so both the command and the
  // library are compared on each choice.
  trailing.insert(trailing.end(), 99, 0x33);
  const Case cases[] = {
      {"a damaged module", damaged_demo(), {}},
      {"a healthy module", demo(), {}},
      {"trailing bytes, asked for", trailing, {"trailing_data"}},
      {"trailing bytes, not asked for", trailing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("in.mod", c.module);
    std::vector<std::string> args = {"--repair", "--receipt", "r.json"};
    for (const std::string& kind : c.also) args.insert(args.end(), {"--also", kind});
    args.insert(args.end(), {"in.mod", "out.mod"});
    const ProcessResult run = run_vandrel(dir, args);
    ASSERT_EQ(run.exit_code, 0);
    // The first list stands for --only and the second for --also; leaving the first empty matches
    // a command line without --only.
    const Repair repaired = repair(c.module, {{}, c.also});
    ASSERT_EQ(repaired.status, Status::kOk) << repaired.reason;
    EXPECT_EQ(repaired.console, run.out);
    std::string notes;
    // The library gives bare notes; the command's prefix and line end are added here before
    // comparing.
    for (const std::string& note : repaired.notes) notes += "vandrel: " + note + "\n";
    EXPECT_EQ(notes, run.err);
    EXPECT_EQ(repaired.output, read_file(dir / "out.mod"));
    // The library's receipt has no final newline, while the command's file ends with one.
    EXPECT_EQ(bytes_of(repaired.receipt + "\n"), read_file(dir / "r.json"));
    // Uses the receipt without that newline, and must give back the original module even where
    // nothing was repaired.
    const Undo undone = undo(repaired.receipt, repaired.output);
    ASSERT_EQ(undone.status, Status::kOk) << undone.reason;
    EXPECT_EQ(undone.output, c.module);
  }
}

TEST(RepairLibrary, SaysWhyItRefuses) {
  // The same unknown kind that the command refuses after --only; its status maps to the command's
  // exit status 1.
  const Repair unknown = repair(demo(), {{"loops"}, {}});
  EXPECT_EQ(unknown.status, Status::kOptionsInvalid);
  EXPECT_EQ(command_exit_status(unknown.status), 1);
  EXPECT_TRUE(unknown.reason.starts_with("'loops' is no kind of repair")) << unknown.reason;
  // This kind is on the list of known ones, yet asking for it is refused, like
  // notes_on_empty_sample on the command line.
  const Repair never = repair(demo(), {{}, {"period_outside_amiga_range"}});
  EXPECT_EQ(never.status, Status::kOptionsInvalid);
  const Repair refused = repair(Bytes(100, 0), {});
  EXPECT_EQ(refused.status, Status::kModuleInvalid);
  EXPECT_FALSE(refused.reason.empty());
  EXPECT_TRUE(refused.output.empty() && refused.receipt.empty());
  const Repair repaired = repair(damaged_demo(), {});
  Bytes other = repaired.output;
  // The last byte is one of the zeros that the repair added, so this turns a 0 into a 1 and leaves
  // the length alone.
  other.back() ^= 1;
  const Undo wrong = undo(repaired.receipt, other);
  EXPECT_EQ(wrong.status, Status::kOrdersInvalid);
  EXPECT_TRUE(
      wrong.reason.starts_with("the file is not undone by the receipt: it is not the "
                               "receipt's output"))
      << wrong.reason;
  EXPECT_TRUE(wrong.output.empty());
  // Valid JSON is not enough: an object without the receipt's marker is refused with the same
  // status as a file that does not match.
  EXPECT_EQ(undo("{}", repaired.output).status, Status::kOrdersInvalid);
}

}  // namespace
}  // namespace vandrel::testing

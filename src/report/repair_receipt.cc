// The receipt's members, in the order the manual page lists them.
#include "report/repair_receipt.h"

#include "numbers/hex_text.h"
#include "numbers/sha256.h"
#include "json/json_writer.h"
#include "report/repair_text.h"
#include "vandrel/version.h"

namespace vandrel {
namespace {

// Turns a finished repair into one JSON object, written in order through a single JsonWriter that
// the helpers share. repair_receipt_json() opens the object, write_file() adds a member each for
// source and output, and write_change() adds one array element per change. The changes array holds
// offsets and bytes, the repairs array holds words, and each comes from its own list in the
// result.
void write_file(std::string_view name, std::span<const std::uint8_t> bytes, JsonWriter& json) {
  json.key(name).begin_object();
  json.key("size").number(static_cast<std::int64_t>(bytes.size()));
  json.key("sha256").string(sha256_text(bytes));
  json.end_object();
}

void write_change(const ByteChange& change, JsonWriter& json) {
  json.begin_object();
  json.key("kind").string(repair_kind_name(change.kind));
  json.key("place").string(repair_place_text(change.place));
  json.key("offset").number(static_cast<std::int64_t>(change.offset));
  json.key("output_offset").number(static_cast<std::int64_t>(change.output_offset));
  json.key("old").string(hex_text(change.before));
  json.key("new").string(hex_text(change.after));
  // Comparing first keeps the unsigned subtraction from wrapping: 6 bytes before and 2 after give
  // removed 4. Equal sizes write neither member, so whoever reads a receipt must take both as
  // optional.
  if (change.before.size() > change.after.size()) {
    json.key("removed").number(
        static_cast<std::int64_t>(change.before.size() - change.after.size()));
  } else if (change.after.size() > change.before.size()) {
    json.key("added").number(static_cast<std::int64_t>(change.after.size() - change.before.size()));
  }
  json.end_object();
}

}  // namespace

std::string repair_receipt_json(std::span<const std::uint8_t> source, const RepairResult& result) {
  JsonWriter json;
  json.begin_object();
  json.key("receipt").string(kReceiptMark);
  json.key("version").string(VANDREL_VERSION);
  write_file("source", source, json);
  write_file("output", result.output, json);
  json.key("changes").begin_array();
  for (const ByteChange& change : result.changes) write_change(change, json);
  json.end_array();
  json.key("repairs").begin_array();
  for (const RepairNote& note : result.notes) {
    json.begin_object();
    json.key("kind").string(repair_kind_name(note.kind));
    json.key("place").string(repair_place_text(note.place));
    // A note without a change is a repair left undone; its reason is then in "says".
    json.key("made").boolean(note.change.has_value());
    json.key("says").string(repair_note_says(note));
    json.end_object();
  }
  json.end_array();
  json.end_object();
  return json.text();
}

}  // namespace vandrel

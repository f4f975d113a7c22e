// The receipt's members checked as they are read, and the source made from
// the output between the changes.
#include "repair/receipt_undo.h"

#include <optional>

#include "numbers/hex_text.h"
#include "numbers/sha256.h"
#include "json/json_reader.h"

namespace vandrel {
namespace {

// Turns a receipt's JSON text into a Receipt whose changes are known to tile the source and the
// output, then replays them backwards to rebuild the source. read_receipt reads the two file
// records first, because read_changes measures the changes against their sizes. Members carries
// the shared problem text through these readers and keeps the first one written. undo_repair does
// no range checks on the changes, so it needs a Receipt that read_receipt filled; it compares
// digests before and after the rebuild.
constexpr std::size_t kSha256Digits = 64;

// Reads members of an object, saying what is wrong with the first one that
// is missing or of another type.
class Members {
 public:
  // Keeps a reference to the object and a pointer to the caller's text, so a Members must not
  // outlive either. *problem has to be empty at the start of a read, or fail() drops the new
  // message.
  Members(const JsonValue& object, std::string where, std::string* problem)
      : object_(object), where_(std::move(where)), problem_(problem) {}

  // A missing member and one of the wrong type fail alike. The pointer returned points into the
  // parsed document and is good only as long as that is.
  const JsonValue* get(std::string_view name, JsonValue::Type type, std::string_view what) {
    const JsonValue* value = object_.member(name);
    if (value == nullptr || value->type != type) {
      fail(std::string(where_) + " has no \"" + std::string(name) + "\" " + std::string(what));
      return nullptr;
    }
    return value;
  }

  std::optional<std::size_t> size(std::string_view name) {
    const JsonValue* value = get(name, JsonValue::Type::kNumber, "number");
    if (value == nullptr) return std::nullopt;
    // Tested before the cast below, as std::size_t cannot hold a negative value; zero passes.
    if (value->number < 0) {
      fail(where_ + ": \"" + std::string(name) + "\" is negative");
      return std::nullopt;
    }
    return static_cast<std::size_t>(value->number);
  }

  std::optional<std::vector<std::uint8_t>> bytes(std::string_view name) {
    const JsonValue* value = get(name, JsonValue::Type::kString, "string");
    std::vector<std::uint8_t> bytes;
    if (value == nullptr) return std::nullopt;
    if (!bytes_of_hex(value->text, &bytes)) {
      fail(where_ + ": \"" + std::string(name) + "\" is no hexadecimal text");
      return std::nullopt;
    }
    return bytes;
  }

  // Keeps the first problem, so a caller may read several members in a row and test them together
  // afterwards. The result is false in both cases, for callers that return it directly.
  bool fail(std::string text) {
    if (problem_->empty()) *problem_ = std::move(text);
    return false;
  }

 private:
  const JsonValue& object_;
  std::string where_;
  std::string* problem_;
};

bool read_file(const JsonValue& receipt, std::string_view name, Receipt::File* file,
               std::string* problem) {
  Members members(receipt, "the receipt", problem);
  const JsonValue* object = members.get(name, JsonValue::Type::kObject, "object");
  if (object == nullptr) return false;
  Members of_file(*object, "its \"" + std::string(name) + "\"", problem);
  const std::optional<std::size_t> size = of_file.size("size");
  const JsonValue* digest = of_file.get("sha256", JsonValue::Type::kString, "string");
  std::vector<std::uint8_t> bytes;
  if (!size || digest == nullptr) return false;
  // 64 digits of 4 bits each make the 32 bytes of a SHA-256. A text of another length is refused
  // before it is decoded.
  if (digest->text.size() != kSha256Digits || !bytes_of_hex(digest->text, &bytes)) {
    return of_file.fail("its \"" + std::string(name) + "\": \"sha256\" is no SHA-256");
  }
  file->size = *size;
  // Written anew from the bytes, so that the digits have hex_text's form and not the receipt's:
  // undo_repair compares digests as text.
  file->sha256 = hex_text(bytes);
  return true;
}

// Reads the changes, each one after the one before it in the source, at
// the output offset the changes before it give, and inside the source.
bool read_changes(const JsonValue& receipt, Receipt* read, std::string* problem) {
  Members members(receipt, "the receipt", problem);
  const JsonValue* changes = members.get("changes", JsonValue::Type::kArray, "array");
  if (changes == nullptr) return false;
  // The end of the last change in the source. Bytes between two changes are the same in both
  // files, so both ends move on by equal gaps.
  std::size_t source_end = 0;
  std::size_t output_end = 0;  // where source_end lies in the output
  for (std::size_t i = 0; i < changes->items.size(); ++i) {
    const std::string where = "change " + std::to_string(i + 1);
    const JsonValue& item = changes->items[i];
    if (item.type != JsonValue::Type::kObject) {
      return members.fail(where + " is no object");
    }
    Members of_change(item, where, problem);
    Receipt::Change change;
    const std::optional<std::size_t> offset = of_change.size("offset");
    const std::optional<std::size_t> output_offset = of_change.size("output_offset");
    std::optional<std::vector<std::uint8_t>> before = of_change.bytes("old");
    std::optional<std::vector<std::uint8_t>> after = of_change.bytes("new");
    if (!offset || !output_offset || !before || !after) return false;
    // The first two comparisons must come before the subtractions, which are unsigned and would
    // wrap; likewise the size of "old" is compared before it is taken from the source's size.
    // Example: a change at 4 in both files with 2 old bytes and 1 new one leaves the ends at 6 and
    // 5. A next change at source offset 8 must then have output offset 7, since 8 - 6 = 7 - 5.
    if (*offset < source_end || *output_offset < output_end ||
        *offset - source_end != *output_offset - output_end || before->size() > read->source.size ||
        *offset > read->source.size - before->size()) {
      return of_change.fail(where +
                            " does not lie where the changes before it end and inside "
                            "the source");
    }
    change.offset = *offset;
    change.output_offset = *output_offset;
    change.before = std::move(*before);
    change.after = std::move(*after);
    source_end = change.offset + change.before.size();
    output_end = change.output_offset + change.after.size();
    read->changes.push_back(std::move(change));
  }
  // What follows the last change must be equally long in both files. With ends at 9 and 8, a
  // source of 10 bytes needs an output of 9. This also bounds every output offset by the output's
  // size, which undo_repair counts on. With no changes, the two sizes must be equal.
  if (read->output.size < output_end ||
      read->source.size - source_end != read->output.size - output_end) {
    return members.fail("its changes do not make the output's size from the source's");
  }
  return true;
}

}  // namespace

bool read_receipt(std::string_view text, Receipt* receipt, std::string* problem) {
  JsonValue document;
  std::string json_problem;
  // Members::fail writes only into an empty text, so one left from an earlier call would hide this
  // call's problem.
  problem->clear();
  if (!read_json(text, &document, &json_problem)) {
    *problem = "it is no JSON: " + json_problem;
    return false;
  }
  const JsonValue* mark = document.member("receipt");
  if (mark == nullptr || mark->type != JsonValue::Type::kString || mark->text != kReceiptMark) {
    *problem =
        "it is no receipt of a repair (no \"receipt\": \"" + std::string(kReceiptMark) + "\")";
    return false;
  }
  // Filled apart from *receipt, which stays as it was when a later step fails.
  Receipt read;
  if (!read_file(document, "source", &read.source, problem) ||
      !read_file(document, "output", &read.output, problem) ||
      !read_changes(document, &read, problem)) {
    return false;
  }
  *receipt = std::move(read);
  return true;
}

bool undo_repair(const Receipt& receipt, std::span<const std::uint8_t> file,
                 std::vector<std::uint8_t>* source, std::string* problem) {
  // Beyond telling the files apart, this makes the receipt's output offsets valid in `file` for
  // the copies below.
  if (file.size() != receipt.output.size) {
    *problem = "it is not the receipt's output: it has " + std::to_string(file.size()) +
               " bytes, the output " + std::to_string(receipt.output.size);
    return false;
  }
  if (const std::string digest = sha256_text(file); digest != receipt.output.sha256) {
    *problem = "it is not the receipt's output: its SHA-256 is " + digest + ", the output's " +
               receipt.output.sha256;
    return false;
  }
  std::vector<std::uint8_t> made;
  made.reserve(receipt.source.size);
  std::size_t at = 0;  // in the file
  for (const Receipt::Change& change : receipt.changes) {
    // Copies the unchanged bytes since the last change, then the old bytes, and steps over the new
    // ones. For changes at output offsets 4 (2 old, 1 new) and 7 (1 old, 1 new) in a file of 9
    // bytes, it makes 4 + 2 + 2 + 1 bytes here and 1 after the loop: a source of 10.
    made.insert(made.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(change.output_offset));
    made.insert(made.end(), change.before.begin(), change.before.end());
    at = change.output_offset + change.after.size();
  }
  made.insert(made.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
  // The right output does not prove that the old bytes in the receipt are right; this digest does,
  // and *source is not written before it matches.
  if (const std::string digest = sha256_text(made); digest != receipt.source.sha256) {
    *problem = "its changes do not give the source back: the SHA-256 would be " + digest +
               ", the source's " + receipt.source.sha256;
    return false;
  }
  *source = std::move(made);
  return true;
}

}  // namespace vandrel

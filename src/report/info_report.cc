// The text and JSON forms of a described module. Channels are counted from
// 1 here, as the orders list counts them.
#include "report/info_report.h"

#include <algorithm>
#include <array>

#include "pipeline/conversion_run.h"
#include "report/console.h"
#include "report/escaped_text.h"
#include "report/module_summary.h"
#include "words/counted_words.h"

namespace vandrel {
namespace {

// The bytes in double quotes, their outside bytes escaped and their quotes too.
std::string quoted_text(std::string_view bytes) { return "\"" + escaped_text(bytes, "\"") + "\""; }

// Takes any container whose elements std::to_string accepts. Repeats and order are kept, so orders
// 0, 1, 1 read "0 1 1". The word for an empty list also keeps the label in description_text from
// looking unfinished.
template <typename Numbers>
std::string number_list(const Numbers& numbers) {
  if (numbers.empty()) return "none";
  std::string text;
  for (const auto number : numbers) {
    if (!text.empty()) text.push_back(' ');
    text += std::to_string(number);
  }
  return text;
}

// Rising numbers with each run of consecutive ones as "first..last".
std::string number_ranges(const std::vector<int>& numbers) {
  // {1, 2, 3, 7} reads "1..3 7", and a pair such as 4 and 5 reads "4..5". The numbers must rise
  // without repeats, since a run goes on only where the next number is exactly one more.
  if (numbers.empty()) return "none";
  std::string text;
  // The loop has no step of its own: i moves past the whole run at the end of the body.
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (!text.empty()) text.push_back(' ');
    text += std::to_string(numbers[i]);
    if (last > i) text += ".." + std::to_string(numbers[last]);
    i = last + 1;
  }
  return text;
}

// The result already counts from 1, so callers print it unchanged.
std::vector<int> channels_of(const SampleUse& use) {
  std::vector<int> channels;
  for (int channel = 0; channel < 32; ++channel) {
    // The shift binds tighter than the &, so this tests bit `channel` of the mask. A mask of
    // binary 101 gives channels 1 and 3.
    if (use.channel_mask >> channel & 1u) channels.push_back(channel + 1);
  }
  return channels;
}

// Without notes the lowest and highest period have no meaning, so a dash fills the column. The
// JSON gives null there.
std::string period_range(const SampleUse& use) {
  if (use.notes == 0) return "-";
  return std::to_string(use.lowest_period) + ".." + std::to_string(use.highest_period);
}

// A quoted 22-byte name of printable bytes fits, with room to spare; names
// that need escapes widen the column.
constexpr std::size_t kNarrowestNameColumn = 26;

// The sample table's columns, in order: each one's width, whether its text
// is pushed to the right (numbers) or to the left, and the spaces before it.
// The name column's width (`kNameColumn`) is the table's own.
struct Column {
  std::size_t width;
  bool to_the_right;
  std::size_t spaces_before;
};
// The width of 0 at this index in kColumns is never used, as table_line puts name_width in its
// place.
constexpr std::size_t kNameColumn = 1;
// The order must match the fields of both sample_row and sample_table_heading, which are paired
// with these columns by position alone. The last column has width 0, so lines do not end in
// padding.
constexpr Column kColumns[] = {{4, true, 0}, {0, false, 2}, {6, true, 1}, {4, true, 1},
                               {4, true, 1}, {8, true, 1},  {8, true, 1}, {5, true, 1},
                               {6, true, 1}, {6, true, 1},  {9, true, 1}, {10, false, 2},
                               {0, false, 1}};
// Sizes the array that table_line takes. A field too many does not compile, but a missing one
// silently becomes an empty string, so a new column has to be added to the row and the heading as
// well.
constexpr std::size_t kColumnCount = std::size(kColumns);

// One line of the table: each field padded with spaces to its column's
// width (a longer field widens its column on this line).
std::string table_line(const std::array<std::string, kColumnCount>& fields,
                       std::size_t name_width) {
  std::string line;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    const Column& column = kColumns[i];
    const std::size_t width = i == kNameColumn ? name_width : column.width;
    // The comparison comes first because the sizes are unsigned: subtracting a longer field from
    // its width would wrap to a huge padding. In the 10 wide periods column "113..856" gets 2
    // spaces after it.
    const std::size_t padding = fields[i].size() < width ? width - fields[i].size() : 0;
    line.append(column.spaces_before, ' ');
    if (column.to_the_right) line.append(padding, ' ');
    line += fields[i];
    if (!column.to_the_right) line.append(padding, ' ');
  }
  line.push_back('\n');
  return line;
}

// One row of the sample table: the record's fields, then its notes.
std::string sample_row(int number, const InstrumentRecord& record, const SampleUse& use,
                       std::size_t width) {
  // With no notes the channels show a dash like the periods, not the "none" that number_list would
  // give.
  return table_line({std::to_string(number), quoted_text(name_without_padding(record)),
                     std::to_string(record.length), std::to_string(record.finetune),
                     std::to_string(record.volume), std::to_string(record.loop_start),
                     std::to_string(record.loop_length), record_loops(record) ? "yes" : "no",
                     std::to_string(use.notes), std::to_string(use.notes_played),
                     std::to_string(use.off_table_notes), period_range(use),
                     use.notes == 0 ? "-" : number_list(channels_of(use))},
                    width);
}

// Goes through table_line with the width the rows use, which is what keeps the titles over their
// columns.
std::string sample_table_heading(std::size_t width) {
  return table_line({"#", "name", "length", "fine", "vol", "loop", "loop len", "loops", "notes",
                     "played", "off-table", "periods", "channels"},
                    width);
}

// Notes of a sample number that no record describes.
std::string unknown_sample_row(int number, const SampleUse& use) {
  // With no record there is no name, length or loop to show, so this is a line of its own form and
  // not a row of the table.
  return "   sample " + std::to_string(number) + ": " + notes_text(use.notes) + " (" +
         std::to_string(use.notes_played) + " as the song plays, " +
         std::to_string(use.off_table_notes) + " off the note table), periods " +
         period_range(use) + ", channels " + number_list(channels_of(use)) + "\n";
}

// Sample numbers that notes play but no instrument record describes.
std::vector<int> unknown_samples(const InfoEntry& entry) {
  std::vector<int> numbers;
  // Starts one past the last record, at 16 for a module of 15 instruments, and runs to 255, so
  // samples needs 256 entries. Number 0 is left to the line on notes before their channel names a
  // sample.
  for (int number = entry.layout.instruments + 1; number < 256; ++number) {
    if (entry.info.samples[static_cast<std::size_t>(number)].notes != 0) numbers.push_back(number);
  }
  return numbers;
}

// A record the table leaves out: nothing in it, and no note plays it.
bool left_out_of_table(const ModuleInfo& info, int number) {
  // The two lists are indexed differently: instruments starts with record 1 at index 0, while
  // samples is indexed by the sample number itself. A blank record that some note plays stays in
  // the table.
  return record_is_blank(info.instruments[static_cast<std::size_t>(number - 1)]) &&
         info.samples[static_cast<std::size_t>(number)].notes == 0;
}

// The sample table, its name column as wide as its widest quoted name, and
// the numbers of the records it leaves out.
std::string sample_table(const InfoEntry& entry, std::vector<int>* left_out) {
  const ModuleInfo& info = entry.info;
  std::size_t width = kNarrowestNameColumn;
  // A first pass only measures, since the heading and every row need the final width. It skips the
  // same records as the second pass, so a record that is not shown cannot widen the column.
  for (int number = 1; number <= entry.layout.instruments; ++number) {
    if (left_out_of_table(info, number)) continue;
    const auto& record = info.instruments[static_cast<std::size_t>(number - 1)];
    // Measures the quoted and escaped name, the very text that sample_row prints: a byte shown as
    // "\x01" takes four places, not one.
    width = std::max(width, quoted_text(name_without_padding(record)).size());
  }
  std::string text = sample_table_heading(width);
  for (int number = 1; number <= entry.layout.instruments; ++number) {
    if (left_out_of_table(info, number)) {
      // Numbers are appended in rising order, as number_ranges requires. The list is not cleared
      // first, so the caller passes an empty one.
      left_out->push_back(number);
    } else {
      text += sample_row(number, info.instruments[static_cast<std::size_t>(number - 1)],
                         info.samples[static_cast<std::size_t>(number)], width);
    }
  }
  return text;
}

// REQUIRES: inside an object. The members join those of the sample, so known and unknown samples
// describe their notes in the same way.
void write_use_json(const SampleUse& use, JsonWriter& json) {
  json.key("notes").number(use.notes);
  json.key("notes_played").number(use.notes_played);
  json.key("off_table_notes").number(use.off_table_notes);
  json.key("lowest_period");
  // Tests the same count as period_range, so neither form shows a period that no note has.
  use.notes == 0 ? json.null() : json.number(use.lowest_period);
  json.key("highest_period");
  use.notes == 0 ? json.null() : json.number(use.highest_period);
  json.key("channels").begin_array();
  for (const int channel : channels_of(use)) json.number(channel);
  json.end_array();
}

template <typename Numbers>
void write_numbers_json(const Numbers& numbers, JsonWriter& json) {
  json.begin_array();
  for (const auto number : numbers) json.number(number);
  json.end_array();
}

void write_optional_json(const std::optional<int>& number, JsonWriter& json) {
  // Tests whether there is a number, not its value: pattern 0 is written as 0 and only an absent
  // one as null.
  number ? json.number(*number) : json.null();
}

// Writes the array alone, after a key from the caller. Sample and pattern are present in each
// problem, null where it names none, so readers can rely on the keys.
void write_health_array(const std::vector<HealthProblem>& health, JsonWriter& json) {
  json.begin_array();
  for (const HealthProblem& problem : health) {
    json.begin_object();
    json.key("kind").string(health_kind_name(problem.kind));
    json.key("sample");
    write_optional_json(problem.sample, json);
    json.key("pattern");
    write_optional_json(problem.pattern, json);
    json.key("message").string(problem.message);
    json.end_object();
  }
  json.end_array();
}

// The status's message as its one line, without the line feeds that end it.
std::string_view message_line(ExitStatus status) {
  std::string_view message = failure_message(status);
  // Cuts at the first line feed. Without one, find gives npos and substr keeps the whole message.
  // The result is a view into the message, not a copy.
  return message.substr(0, message.find('\n'));
}

// The health report's lines: " - health: none", or a line a problem.
std::string health_lines(const ModuleInfo& info) {
  if (info.health.empty()) return " - health: none\n";
  std::string text = " - health:\n";
  for (const HealthProblem& problem : info.health) {
    text += "   " + std::string(health_kind_name(problem.kind)) + ": " + problem.message + "\n";
  }
  return text;
}

// The lines after the summary lines.
std::string description_text(const InfoEntry& entry) {
  const ModuleInfo& info = entry.info;
  // A label with its value, or a label that the lines below it complete.
  const auto line = [](const std::string& label, const std::string& value) {
    // An empty value means that more lines follow, so a value that could be empty has to be given
    // as a word such as "none" first. Otherwise its label would seem to introduce the line below.
    return " - " + label + (value.empty() ? ":" : ": " + value) + "\n";
  };
  std::string text = line("format", format_description(entry.layout));
  text += line("song length", std::to_string(info.song_length));
  text += line("orders", number_list(info.orders));
  text += line("unplayed patterns", number_list(info.unplayed_patterns));
  text += line("announced", std::to_string(info.header_bytes) + " header + " +
                                std::to_string(info.pattern_bytes) + " patterns + " +
                                std::to_string(info.sample_bytes) + " sample data bytes");
  text += line("trailing bytes", std::to_string(info.trailing_bytes));
  text += line("missing bytes", std::to_string(info.missing_bytes));
  // Filled by sample_table while the table is written, so the line of empty records has to come
  // after the table.
  std::vector<int> empty;
  text += " - samples:\n" + sample_table(entry, &empty);
  text += line("empty records", number_ranges(empty));
  const std::vector<int> unknown = unknown_samples(entry);
  // The label either says "none" or ends in a colon, with one line for each unknown sample under
  // it. The warnings below work the same way.
  text += line("notes of samples without an instrument", unknown.empty() ? "none" : "");
  for (const int number : unknown) {
    text += unknown_sample_row(number, info.samples[static_cast<std::size_t>(number)]);
  }
  // Index 0 of samples collects the notes that have no sample number yet, which neither the table
  // nor unknown_samples covers.
  text += line("notes before their channel names a sample", std::to_string(info.samples[0].notes));
  text += line("warnings", info.warnings.empty() ? "none" : "");
  for (const std::string& warning : info.warnings) text += "   " + warning + "\n";
  return text + health_lines(info);
}

}  // namespace

void describe_entry(const ModuleImage& image, std::string_view module_name, InfoEntry* entry) {
  // Set before the module is described, so that one that cannot be read still reports its size.
  // The path is not set here.
  entry->size = image.size();
  ModuleDescription description;
  entry->outcome = describe_module(image, module_name, &description);
  // On failure layout and info are left as they were, so the writers below check the outcome
  // before they use either.
  if (!entry->outcome.ok()) return;
  // The layout is optional and is read only after a good outcome. analyse_module then works from
  // the entry's own copy.
  entry->layout = *description.layout;
  entry->info = analyse_module(image, entry->layout);
}

// A failed entry gets its path, its size if known and the failure message; the title is skipped
// because info was never filled.
std::string info_text(const InfoEntry& entry) {
  std::string text = escaped_text(entry.path) + "\n";
  if (entry.outcome.ok()) text += " - title: " + quoted_text(entry.info.title) + "\n";
  if (entry.size) text += " - size: " + std::to_string(*entry.size) + " bytes\n";
  if (!entry.outcome.ok()) return text + std::string(failure_message(entry.outcome.status));
  // health_lines ends its last line itself, so this line feed leaves an empty line between one
  // module and the next.
  return text + module_summary(entry.layout) + description_text(entry) + "\n";
}

// Writes one whole object in one of two forms. Both have path and size; a failed entry then has
// only error, and a described one has no error member, so its presence tells readers which form
// they hold.
void write_info_json(const InfoEntry& entry, JsonWriter& json) {
  json.begin_object();
  json.key("path").file_name(entry.path);
  json.key("size");
  entry.size ? json.number(static_cast<std::int64_t>(*entry.size)) : json.null();
  if (!entry.outcome.ok()) {
    json.key("error").begin_object();
    json.key("status").number(static_cast<int>(entry.outcome.status));
    json.key("message").string(message_line(entry.outcome.status));
    json.key("reason").string(entry.outcome.reason);
    // Closes two objects, the error and then the entry itself, so the function has to return here.
    json.end_object().end_object();
    return;
  }
  const ModuleLayout& layout = entry.layout;
  const ModuleInfo& info = entry.info;
  json.key("title").string(info.title);
  json.key("tag");
  // Only modules with this number of instruments have a tag to show; for the others it is null.
  // The tag is passed with its length, as its bytes need not end in a zero.
  if (layout.instruments == kTaggedInstruments) {
    json.string({reinterpret_cast<const char*>(layout.tag.data()), layout.tag.size()});
  } else {
    json.null();
  }
  json.key("format").string(format_description(layout));
  json.key("channels").number(layout.channels);
  json.key("instruments").number(layout.instruments);
  json.key("patterns").number(layout.patterns);
  json.key("song_length").number(info.song_length);
  json.key("orders");
  write_numbers_json(info.orders, json);
  json.key("unplayed_patterns");
  write_numbers_json(info.unplayed_patterns, json);
  json.key("samples").begin_array();
  // Every record is listed, including the blank ones that the text's table leaves out, so the
  // sample with number n is at index n - 1.
  for (int number = 1; number <= layout.instruments; ++number) {
    const InstrumentRecord& record = info.instruments[static_cast<std::size_t>(number - 1)];
    json.begin_object();
    json.key("number").number(number);
    json.key("name").string(name_without_padding(record));
    json.key("length").number(static_cast<std::int64_t>(record.length));
    json.key("finetune").number(record.finetune);
    json.key("volume").number(record.volume);
    json.key("loop_start").number(static_cast<std::int64_t>(record.loop_start));
    json.key("loop_length").number(static_cast<std::int64_t>(record.loop_length));
    json.key("loops").boolean(record_loops(record));
    write_use_json(info.samples[static_cast<std::size_t>(number)], json);
    json.end_object();
  }
  json.end_array();
  json.key("unknown_samples").begin_array();
  // The same numbers as in the text. With no record to draw on, each object holds just the number
  // and the figures of its notes.
  for (const int number : unknown_samples(entry)) {
    json.begin_object().key("number").number(number);
    write_use_json(info.samples[static_cast<std::size_t>(number)], json);
    json.end_object();
  }
  json.end_array();
  json.key("notes_without_sample").number(info.samples[0].notes);
  json.key("header_bytes").number(static_cast<std::int64_t>(info.header_bytes));
  json.key("pattern_bytes").number(static_cast<std::int64_t>(info.pattern_bytes));
  json.key("sample_bytes").number(static_cast<std::int64_t>(info.sample_bytes));
  json.key("trailing_bytes").number(static_cast<std::int64_t>(info.trailing_bytes));
  json.key("missing_bytes").number(static_cast<std::int64_t>(info.missing_bytes));
  json.key("warnings").begin_array();
  for (const std::string& warning : info.warnings) json.string(warning);
  json.end_array();
  json.key("health");
  write_health_array(info.health, json);
  json.end_object();
}

// An entry that failed has no health to report, so its failure is shown just as info_text shows
// it.
std::string health_text(const InfoEntry& entry) {
  if (!entry.outcome.ok()) return info_text(entry);
  return escaped_text(entry.path) + "\n" + health_lines(entry.info) + "\n";
}

void write_health_json(const InfoEntry& entry, JsonWriter& json) {
  // write_info_json writes a complete object, so this choice has to come before an object is begun
  // here. Readers thus get the same error form from both functions.
  if (!entry.outcome.ok()) {
    write_info_json(entry, json);
    return;
  }
  json.begin_object();
  json.key("path").file_name(entry.path);
  json.key("health");
  write_health_array(entry.info.health, json);
  json.end_object();
}

}  // namespace vandrel

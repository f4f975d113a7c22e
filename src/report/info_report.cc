// The text and JSON forms of a described module. Channels are counted from
// 1 here, as the orders list counts them.
#include "report/info_report.h"

#include <cstdio>

#include "pipeline/conversion_run.h"

namespace vandrel {
namespace {

// The name in double quotes; bytes outside printable ASCII as \xHH, and
// quotes and backslashes escaped.
std::string quoted_name(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      text.push_back('\\');
      text.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(c);
    } else {
      text += "\\x";
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0x0F]);
    }
  }
  return text + "\"";
}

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
  if (numbers.empty()) return "none";
  std::string text;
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

std::vector<int> channels_of(const SampleUse& use) {
  std::vector<int> channels;
  for (int channel = 0; channel < 32; ++channel) {
    if (use.channel_mask >> channel & 1u) channels.push_back(channel + 1);
  }
  return channels;
}

std::string period_range(const SampleUse& use) {
  if (use.notes == 0) return "-";
  return std::to_string(use.lowest_period) + ".." + std::to_string(use.highest_period);
}

// One row of the sample table: the record's fields, then its notes.
std::string sample_row(int number, const InstrumentRecord& record, const SampleUse& use) {
  char line[192];
  std::snprintf(line, sizeof line, "%4d  %-26s %6zu %4d %4d %8zu %8zu %6u  %-10s %s\n", number,
                quoted_name(name_without_padding(record)).c_str(), record.length,
                record.finetune, record.volume, record.loop_start, record.loop_length, use.notes,
                period_range(use).c_str(),
                use.notes == 0 ? "-" : number_list(channels_of(use)).c_str());
  return line;
}

std::string sample_table_heading() {
  char line[192];
  std::snprintf(line, sizeof line, "%4s  %-26s %6s %4s %4s %8s %8s %6s  %-10s %s\n", "#", "name",
                "length", "fine", "vol", "loop", "loop len", "notes", "periods", "channels");
  return line;
}

// Notes of a sample number that no record describes.
std::string unknown_sample_row(int number, const SampleUse& use) {
  return "   sample " + std::to_string(number) + ": " + notes_text(use.notes) +
         ", periods " + period_range(use) + ", channels " +
         number_list(channels_of(use)) + "\n";
}

// Sample numbers that notes play but no instrument record describes.
std::vector<int> unknown_samples(const InfoEntry& entry) {
  std::vector<int> numbers;
  for (int number = entry.layout.instruments + 1; number < 256; ++number) {
    if (entry.info.samples[static_cast<std::size_t>(number)].notes != 0) numbers.push_back(number);
  }
  return numbers;
}

void write_use_json(const SampleUse& use, JsonWriter& json) {
  json.key("notes").number(use.notes);
  json.key("lowest_period");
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

// The status's message as its one line, without the line feeds that end it.
std::string_view message_line(ExitStatus status) {
  std::string_view message = failure_message(status);
  return message.substr(0, message.find('\n'));
}

}  // namespace

void describe_entry(const ModuleImage& image, std::string_view module_name, Console& console,
                    InfoEntry* entry) {
  entry->size = image.size();
  entry->outcome = describe_module(image, module_name, console, &entry->layout);
  if (entry->outcome.ok()) entry->info = analyse_module(image, entry->layout);
}

std::string info_text(const InfoEntry& entry) {
  const ModuleInfo& info = entry.info;
  // A label with its value, or a label that the lines below it complete.
  const auto line = [](const std::string& label, const std::string& value) {
    return " - " + label + (value.empty() ? ":" : ": " + value) + "\n";
  };
  std::string text = line("song length", std::to_string(info.song_length));
  text += line("orders", number_list(info.orders));
  text += line("unplayed patterns", number_list(info.unplayed_patterns));
  text += line("announced", std::to_string(info.header_bytes) + " header + " +
                                std::to_string(info.pattern_bytes) + " patterns + " +
                                std::to_string(info.sample_bytes) + " sample data bytes");
  text += line("trailing bytes", std::to_string(info.trailing_bytes));
  text += line("missing bytes", std::to_string(info.missing_bytes));
  text += " - samples:\n" + sample_table_heading();
  std::vector<int> empty;
  for (int number = 1; number <= entry.layout.instruments; ++number) {
    const InstrumentRecord& record = info.instruments[static_cast<std::size_t>(number - 1)];
    const SampleUse& use = info.samples[static_cast<std::size_t>(number)];
    if (record.length == 0 && name_without_padding(record).empty() && use.notes == 0) {
      empty.push_back(number);
    } else {
      text += sample_row(number, record, use);
    }
  }
  text += line("empty records", number_ranges(empty));
  const std::vector<int> unknown = unknown_samples(entry);
  text += line("notes of samples without an instrument", unknown.empty() ? "none" : "");
  for (const int number : unknown) {
    text += unknown_sample_row(number, info.samples[static_cast<std::size_t>(number)]);
  }
  text += line("notes before their channel names a sample", std::to_string(info.samples[0].notes));
  text += line("warnings", info.warnings.empty() ? "none" : "");
  for (const std::string& warning : info.warnings) text += "   " + warning + "\n";
  return text;
}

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
    json.end_object().end_object();
    return;
  }
  const ModuleLayout& layout = entry.layout;
  const ModuleInfo& info = entry.info;
  json.key("tag");
  if (layout.instruments == kTaggedInstruments) {
    json.string({reinterpret_cast<const char*>(layout.tag.data()), layout.tag.size()});
  } else {
    json.null();
  }
  json.key("channels").number(layout.channels);
  json.key("instruments").number(layout.instruments);
  json.key("patterns").number(layout.patterns);
  json.key("song_length").number(info.song_length);
  json.key("orders");
  write_numbers_json(info.orders, json);
  json.key("unplayed_patterns");
  write_numbers_json(info.unplayed_patterns, json);
  json.key("samples").begin_array();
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
    write_use_json(info.samples[static_cast<std::size_t>(number)], json);
    json.end_object();
  }
  json.end_array();
  json.key("unknown_samples").begin_array();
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
  json.end_object();
}

}  // namespace vandrel

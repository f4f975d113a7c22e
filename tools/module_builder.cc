// Module layout as trackers write it: title, instrument records, song length,
// restart byte, 128-entry order table, tag, patterns, sample data.
#include "module_builder.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace vandrel::tools {
namespace {

// Fields have a fixed width: shorter text is padded with zero bytes and longer text is cut, so
// whatever follows keeps its offset.
void put_text(Bytes& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}

// Lengths in instrument records count 16-bit words, big-endian.
void put_words(Bytes& out, int bytes) {
  const int words = bytes / 2;
  out.push_back(static_cast<std::uint8_t>(words >> 8));
  out.push_back(static_cast<std::uint8_t>(words & 0xFF));
}

// A null sample still gets a full record of the same size, because the order table and all later
// fields are found by counting records.
void put_instrument_record(Bytes& out, const Sample* sample) {
  if (sample == nullptr) {
    put_text(out, "", kRecordNameSize);
    put_words(out, 0);
    out.push_back(0);   // finetune
    out.push_back(0);   // volume
    put_words(out, 0);  // loop start
    put_words(out, 2);  // loop length of one word means "no loop"
    return;
  }
  put_text(out, sample->name, kRecordNameSize);
  put_words(out, static_cast<int>(sample->data.size()));
  // The mask keeps finetune as a signed four-bit value: -1 is stored as 15.
  out.push_back(static_cast<std::uint8_t>(sample->finetune & 0x0F));
  out.push_back(static_cast<std::uint8_t>(sample->volume));
  put_words(out, sample->loop_start);
  // A loop length of 0 is written as 2 bytes, the one word that marks a sample without a loop,
  // just as in an empty record.
  put_words(out, sample->loop_length == 0 ? 2 : sample->loop_length);
}

}  // namespace

// Sample 19, period 428, effect 0xC and parameter 0x0F give 0x11 0xAC 0x3C 0x0F. Period must fit
// 12 bits and effect four, because neither is masked and larger values would run into the sample
// number's bits.
std::array<std::uint8_t, 4> encode_note(const Note& note) {
  return {static_cast<std::uint8_t>((note.sample & 0xF0) | (note.period >> 8)),
          static_cast<std::uint8_t>(note.period & 0xFF),
          static_cast<std::uint8_t>((note.sample & 0x0F) << 4 | note.effect),
          static_cast<std::uint8_t>(note.param)};
}

// An empty tag makes build() leave the field out altogether rather than write four zero bytes.
ModuleBuilder& ModuleBuilder::tag(const std::string& four) {
  assert(four.empty() || four.size() == 4);
  tag_ = four;
  return *this;
}

ModuleBuilder& ModuleBuilder::channels(int count) {
  channels_ = count;
  return *this;
}

ModuleBuilder& ModuleBuilder::pattern_pairs() {
  pattern_pairs_ = true;
  return *this;
}

ModuleBuilder& ModuleBuilder::after_tag(const Bytes& bytes) {
  after_tag_ = bytes;
  return *this;
}

ModuleBuilder& ModuleBuilder::title(const std::string& text) {
  title_ = text;
  return *this;
}

// Entries beyond the new song length keep what they held, and they still count in pattern_count().
ModuleBuilder& ModuleBuilder::song(const std::vector<int>& orders) {
  assert(!orders.empty() && orders.size() <= kOrderTableLength);
  song_length_ = static_cast<int>(orders.size());
  for (std::size_t i = 0; i < orders.size(); ++i) order_entry(static_cast<int>(i), orders[i]);
  return *this;
}

// Sets one table entry without touching the song length, so a test can place a pattern number
// after the song's end. An index outside the table throws.
ModuleBuilder& ModuleBuilder::order_entry(int index, int pattern) {
  orders_.at(static_cast<std::size_t>(index)) = static_cast<std::uint8_t>(pattern);
  return *this;
}

ModuleBuilder& ModuleBuilder::restart(int byte) {
  restart_ = byte;
  return *this;
}

// A count other than 0 overrides the one derived from the order table; 0 returns to deriving it.
ModuleBuilder& ModuleBuilder::patterns(int count) {
  patterns_ = count;
  return *this;
}

ModuleBuilder& ModuleBuilder::cell(int pattern, int row, int channel, const Note& note) {
  return raw_cell(pattern, row, channel, encode_note(note));
}

// A later call for the same place replaces the earlier one. The position is checked only in
// build(), so channels and patterns may be set after the cells.
ModuleBuilder& ModuleBuilder::raw_cell(int pattern, int row, int channel,
                                       std::array<std::uint8_t, 4> bytes) {
  cells_[{pattern, row, channel}] = bytes;
  return *this;
}

ModuleBuilder& ModuleBuilder::sample(int number, const Sample& sample) {
  // Sizes must be even because the record stores them in 16-bit words; an odd byte would be
  // written as data but not counted.
  assert(number >= 1 && number <= 31 && sample.data.size() % 2 == 0);
  samples_[number] = sample;
  return *this;
}

ModuleBuilder& ModuleBuilder::trailing(const Bytes& bytes) {
  trailing_ = bytes;
  return *this;
}

int ModuleBuilder::pattern_count() const {
  if (patterns_ != 0) return patterns_;
  // The maximum is taken over the whole table, not just the song's length. With pattern pairs,
  // orders number the stored 4-channel patterns, so a largest entry of 4 means 4 / 2 + 1 = 3 full
  // patterns.
  const int largest = *std::max_element(orders_.begin(), orders_.end());
  return 1 + (pattern_pairs_ ? largest / 2 : largest);
}

std::size_t ModuleBuilder::cell_in_grid(int pattern, int row, int channel) const {
  if (pattern_pairs_) {
    // Pattern k is stored as 4-channel patterns 2k (channels 0-3) and 2k + 1.
    assert(channels_ == 8);
    const int stored = 2 * pattern + channel / 4;
    // Pattern 1, row 2, channel 5 lies in stored pattern 3 as its channel 1: (3 * 64 + 2) * 16 + 4
    // = 3108.
    return (static_cast<std::size_t>(stored) * 64 + row) * 16 +
           static_cast<std::size_t>(channel % 4) * 4;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(channels_) * 4;
  return (static_cast<std::size_t>(pattern) * 64 + row) * row_bytes +
         static_cast<std::size_t>(channel) * 4;
}

// Writes the fields strictly in file order and changes nothing in the builder, so a test can
// build, add cells to a copy and build again to compare.
Bytes ModuleBuilder::build() const {
  const int instruments = instrument_count();
  Bytes out;
  put_text(out, title_, kTitleSize);
  for (int number = 1; number <= instruments; ++number) {
    const auto found = samples_.find(number);
    put_instrument_record(out, found == samples_.end() ? nullptr : &found->second);
  }
  out.push_back(static_cast<std::uint8_t>(song_length_));
  out.push_back(static_cast<std::uint8_t>(restart_));
  out.insert(out.end(), orders_.begin(), orders_.end());
  if (!tag_.empty()) put_text(out, tag_, kTagSize);
  out.insert(out.end(), after_tag_.begin(), after_tag_.end());
  // Cells are placed by pattern_data_offset(), so it must match the header bytes actually written,
  // after_tag_ included.
  assert(out.size() == pattern_data_offset());

  const std::size_t row_bytes = static_cast<std::size_t>(channels_) * 4;
  // This also holds for pattern pairs: one 8-channel pattern takes 64 * 32 bytes, the same as two
  // 4-channel patterns of 64 * 16.
  const std::size_t grid_bytes = static_cast<std::size_t>(pattern_count()) * 64 * row_bytes;
  // The whole grid is zeroed first, so a cell that was never set has no sample, period or effect.
  out.resize(out.size() + grid_bytes, 0);
  for (const auto& [where, bytes] : cells_) {
    const auto [pattern, row, channel] = where;
    assert(pattern < pattern_count() && row < 64 && channel < channels_);
    const std::size_t at = pattern_data_offset() + cell_in_grid(pattern, row, channel);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Sample data follows in number order without gaps, matching the order of the records. A missing
  // sample has length 0 in its record and adds nothing here.
  for (int number = 1; number <= instruments; ++number) {
    if (const auto found = samples_.find(number); found != samples_.end()) {
      out.insert(out.end(), found->second.data.begin(), found->second.data.end());
    }
  }
  out.insert(out.end(), trailing_.begin(), trailing_.end());
  return out;
}

namespace {

void put_big_endian32(Bytes& out, std::size_t value) {
  for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk whose size counts `counted` bytes besides its data.
void put_chunk(Bytes& out, const std::string& name, const Bytes& data, std::size_t counted) {
  put_text(out, name, 4);
  // The data of VERS has 10 bytes and its size field says 22, as 12 more are counted; PTDT counts
  // its data alone.
  put_big_endian32(out, data.size() + counted);
  out.insert(out.end(), data.begin(), data.end());
}

}  // namespace

// The body is assembled first because the FORM size in front of it needs its final length. That
// size covers MODL and the chunks but not the eight bytes of FORM and the size itself.
Bytes protracker36_file(const Bytes& module, const std::string& comment) {
  constexpr std::size_t kHeader = 8;
  Bytes body;
  put_text(body, "MODL", 4);
  Bytes version = {0, 0, 0, 0};
  put_text(version, "PT3.6", 6);
  put_chunk(body, "VERS", version, kHeader + 4);
  Bytes info;
  put_text(info, "generated", 32);
  // Samples, orders, patterns, volume, tempo, flags, then the date and the
  // playing time: sixteen big-endian words.
  for (const int word : {31, 1, 1, 64, 125, 0, 1, 1, 126, 12, 0, 0, 0, 0, 0, 0}) {
    info.push_back(static_cast<std::uint8_t>(word >> 8));
    info.push_back(static_cast<std::uint8_t>(word & 0xFF));
  }
  put_chunk(body, "INFO", info, kHeader);
  if (!comment.empty()) put_chunk(body, "CMNT", Bytes(comment.begin(), comment.end()), kHeader);
  put_chunk(body, "PTDT", module, 0);
  Bytes file;
  put_text(file, "FORM", 4);
  put_big_endian32(file, body.size());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  // An empty vector may have no buffer at all, which fwrite must not get.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result matters too, since buffered bytes may fail to reach the disk only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace vandrel::tools

// Builds tracker modules in memory from a description (tag, channels, order
// table, cells, samples, trailing bytes), for tests, seeds and the example.
#ifndef VANDREL_TOOLS_MODULE_BUILDER_H_
#define VANDREL_TOOLS_MODULE_BUILDER_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "module/module_header.h"

namespace vandrel::tools {

using Bytes = std::vector<std::uint8_t>;

// One note cell as a tracker shows it; encoded into the four stored bytes.
struct Note {
  int sample = 0;  // 0..255 (module files use 0..31)
  int period = 0;  // 0..4095
  int effect = 0;  // 0..15
  int param = 0;   // 0..255
};

// The four stored bytes of a note cell.
std::array<std::uint8_t, 4> encode_note(const Note& note);

struct Sample {
  std::string name;
  Bytes data;           // signed 8-bit PCM; even length
  int volume = 64;      // 0..64
  int finetune = 0;     // 0..15
  int loop_start = 0;   // in bytes, even
  int loop_length = 0;  // in bytes, even; 0 means no loop
};

class ModuleBuilder {
 public:
  // A 31-instrument module with this four-byte tag; "" builds a 15-instrument
  // module with no tag.
  ModuleBuilder& tag(const std::string& four);
  // Cells per row; independent of the tag so tests can mismatch them.
  ModuleBuilder& channels(int count);
  // Stores each 8-channel pattern as two 4-channel patterns, channels 1-4
  // first, as Startrekker's 8-channel format does. The order entries stay
  // as given (that format names pattern k by the even number 2k); cells
  // and pattern counts are those of the 8-channel patterns.
  ModuleBuilder& pattern_pairs();
  // Bytes between the tag and the pattern data (Digital Tracker writes four).
  ModuleBuilder& after_tag(const Bytes& bytes);
  ModuleBuilder& title(const std::string& text);
  // The played orders; their count is the song length. The rest of the
  // 128-entry table stays 0 unless set with order_entry.
  ModuleBuilder& song(const std::vector<int>& orders);
  ModuleBuilder& order_entry(int index, int pattern);
  // The byte after the song length; 127 unless set.
  ModuleBuilder& restart(int byte);
  // Stored patterns; by default one more than the largest order entry (for
  // pattern pairs, one more than half of it).
  ModuleBuilder& patterns(int count);
  ModuleBuilder& cell(int pattern, int row, int channel, const Note& note);
  ModuleBuilder& raw_cell(int pattern, int row, int channel, std::array<std::uint8_t, 4> bytes);
  ModuleBuilder& sample(int number, const Sample& sample);
  ModuleBuilder& trailing(const Bytes& bytes);

  int channel_count() const { return channels_; }
  int pattern_count() const;
  int instrument_count() const { return tag_.empty() ? kUntaggedInstruments : kTaggedInstruments; }
  // The image offset where pattern data begins.
  std::size_t pattern_data_offset() const {
    return pattern_data_at(instrument_count()) + after_tag_.size();
  }

  Bytes build() const;

 private:
  // Where a cell lies from the start of the pattern data.
  std::size_t cell_in_grid(int pattern, int row, int channel) const;

  std::string tag_ = "M.K.";
  std::string title_;
  int channels_ = 4;
  bool pattern_pairs_ = false;
  Bytes after_tag_;
  int patterns_ = 0;  // 0: from the order table
  int song_length_ = 1;
  int restart_ = 127;  // as most trackers write it
  std::array<std::uint8_t, kOrderTableLength> orders_{};
  std::map<std::tuple<int, int, int>, std::array<std::uint8_t, 4>> cells_;
  std::map<int, Sample> samples_;
  Bytes trailing_;
};

// `module` as ProTracker 3.6 saves it: an IFF file ("FORM", its size,
// "MODL") of a VERS chunk, an INFO chunk, a CMNT chunk holding `comment`
// when it is not empty, and the PTDT chunk with the module, which ends the
// file. The chunks before PTDT have sizes that count their own header, and
// VERS's also counts "MODL", as that tracker writes them.
Bytes protracker36_file(const Bytes& module, const std::string& comment = "");

// Writes `bytes` to a new or truncated file at `path`; false on any error.
bool write_bytes(const std::string& path, const Bytes& bytes);

}  // namespace vandrel::tools

#endif  // VANDREL_TOOLS_MODULE_BUILDER_H_

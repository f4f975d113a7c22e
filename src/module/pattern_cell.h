// One four-byte note cell of the pattern grid, read and changed in place:
//   b0: sample bits 7..4 | period bits 11..8
//   b1: period bits 7..0
//   b2: sample bits 3..0 | effect command
//   b3: effect parameter
#ifndef VANDREL_MODULE_PATTERN_CELL_H_
#define VANDREL_MODULE_PATTERN_CELL_H_

#include <cstdint>
#include <span>

namespace vandrel {

// The 12-bit note period of a cell's bytes, 0..4095; 0 starts no note.
inline int cell_period(std::span<const std::uint8_t, 4> b) { return (b[0] & 0x0F) << 8 | b[1]; }

// The sample number of a cell's bytes, 0..255 as stored; 0 names no sample.
inline int cell_sample(std::span<const std::uint8_t, 4> b) { return (b[0] & 0xF0) | b[2] >> 4; }

// The effect command of a cell's bytes, 0..15, and its parameter, 0..255.
inline int cell_effect(std::span<const std::uint8_t, 4> b) { return b[2] & 0x0F; }
inline int cell_parameter(std::span<const std::uint8_t, 4> b) { return b[3]; }

class PatternCell {
 public:
  explicit PatternCell(std::span<std::uint8_t, 4> bytes) : b_(bytes) {}

  int period() const { return cell_period(b_); }
  int sample() const { return cell_sample(b_); }

  // REQUIRES: 0 <= p <= 4095
  // Changes only the period bits; sample, effect and parameter stay.
  void set_period(int p) {
    b_[0] = static_cast<std::uint8_t>((b_[0] & 0xF0) | (p >> 8));
    b_[1] = static_cast<std::uint8_t>(p & 0xFF);
  }

  // REQUIRES: 0 <= s <= 255
  // Changes only the sample bits; period, effect and parameter stay.
  void set_sample(int s) {
    b_[0] = static_cast<std::uint8_t>((b_[0] & 0x0F) | (s & 0xF0));
    b_[2] = static_cast<std::uint8_t>((b_[2] & 0x0F) | (s & 0x0F) << 4);
  }

 private:
  std::span<std::uint8_t, 4> b_;
};

}  // namespace vandrel

#endif  // VANDREL_MODULE_PATTERN_CELL_H_

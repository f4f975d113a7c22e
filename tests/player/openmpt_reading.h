// Modules as the first player (libopenmpt) reads them, for the
// cross-checks: loading without exceptions escaping, the whole song
// rendered, and the comparison of a remapped module's cells with the
// source's.
#ifndef VANDREL_TESTS_PLAYER_OPENMPT_READING_H_
#define VANDREL_TESTS_PLAYER_OPENMPT_READING_H_

#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "module_builder.h"

namespace vandrel::testing {

inline openmpt::module player(const tools::Bytes& bytes) { return openmpt::module(bytes); }

// The module, or nothing when the player refuses the bytes.
inline std::unique_ptr<openmpt::module> player_if_it_loads(const tools::Bytes& bytes) {
  try {
    return std::make_unique<openmpt::module>(bytes);
  } catch (const openmpt::exception&) {
    return nullptr;
  }
}

// The whole song rendered at 48 kHz in stereo, both channels interleaved.
inline std::vector<float> openmpt_song(const tools::Bytes& bytes) {
  openmpt::module mod = player(bytes);
  std::vector<float> song, left(4096), right(4096);
  for (std::size_t got; (got = mod.read(48000, left.size(), left.data(), right.data())) != 0;) {
    for (std::size_t i = 0; i < got; ++i) {
      song.push_back(left[i]);
      song.push_back(right[i]);
    }
  }
  return song;
}

// Every command of every cell, as the player reports it: output channel c
// holds what source channel map[c] held.
inline void expect_gathered(const openmpt::module& source, const openmpt::module& output,
                            const std::vector<int>& map) {
  ASSERT_EQ(output.get_num_patterns(), source.get_num_patterns());
  ASSERT_EQ(output.get_num_channels(), static_cast<int>(map.size()));
  int compared = 0;
  for (int p = 0; p < source.get_num_patterns(); ++p) {
    for (int row = 0; row < source.get_pattern_num_rows(p); ++row) {
      for (int c = 0; c < static_cast<int>(map.size()); ++c) {
        for (const int command :
             {openmpt::module::command_note, openmpt::module::command_instrument,
              openmpt::module::command_effect, openmpt::module::command_parameter,
              openmpt::module::command_volumeffect, openmpt::module::command_volume}) {
          ASSERT_EQ(output.get_pattern_row_channel_command(p, row, c, command),
                    source.get_pattern_row_channel_command(p, row, map[static_cast<std::size_t>(c)],
                                                           command))
              << "pattern " << p << " row " << row << " channel " << c << " command " << command;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_PLAYER_OPENMPT_READING_H_

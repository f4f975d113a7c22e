// The notes the players load periods as, against the converter's two rules
// for them: libopenmpt takes every period as its nearest table note in
// period, libxmp as its nearest note in pitch. A module holds every period
// 1..4095 once, one to a cell.
#include <libopenmpt/libopenmpt.hpp>
#if VANDREL_HAVE_LIBXMP
#include <xmp.h>
#endif

#include <gtest/gtest.h>

#include "module_builder.h"
#include "module/period_table.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;

constexpr int kCellsPerPattern = 64 * 4;

struct Place {
  int pattern, row, channel;
};

Place place_of(int period) {
  const int cell = period - 1;
  return {cell / kCellsPerPattern, cell % kCellsPerPattern / 4, cell % 4};
}

Bytes every_period() {
  ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p <= place_of(4095).pattern; ++p) song.push_back(p);
  module.song(song).sample(1, {"s", Bytes(64, 0), 64, 0, 0, 64});
  for (int period = 1; period <= 4095; ++period) {
    const Place at = place_of(period);
    module.cell(at.pattern, at.row, at.channel, {1, period});
  }
  return module.build();
}

TEST(PlayerLoading, LibopenmptLoadsEachPeriodAsItsNearestTableNote) {
  const openmpt::module mod(every_period());
  for (int period = 1; period <= 4094; ++period) {  // 4095 is no note there
    const Place at = place_of(period);
    const int note = mod.get_pattern_row_channel_command(at.pattern, at.row, at.channel,
                                                         openmpt::module::command_note);
    // Its notes count from 1, and C-1 (856) is its note 49.
    ASSERT_EQ(note - 25, nearest_note(period)) << "period " << period;
  }
}

#if VANDREL_HAVE_LIBXMP
TEST(PlayerLoading, LibxmpLoadsEachPeriodAsItsNearestNoteInPitch) {
  const Bytes bytes = every_period();
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  // Compared where the table reaches: beyond it, both rules run on alone.
  for (int period = kPeriodTable.back(); period <= kPeriodTable.front(); ++period) {
    const Place at = place_of(period);
    const xmp_track* track = info.mod->xxt[info.mod->xxp[at.pattern]->index[at.channel]];
    // Its notes count from 1 too, and C-1 is its note 49.
    ASSERT_EQ(track->event[at.row].note - 25, equal_tempered_note(period)) << "period " << period;
  }
  xmp_release_module(context);
  xmp_free_context(context);
}
#endif

}  // namespace
}  // namespace vandrel

// The count of out-of-range values in a tagged module's instrument records.
#include "module/tagged_header.h"

#include "module/instrument_record.h"

namespace vandrel {
namespace {

constexpr int kMaxVolume = 64;
constexpr int kMaxFinetuneByte = 15;

int out_of_range_values(const InstrumentRecord& record) {
  return (record.volume > kMaxVolume ? 1 : 0) + (record.finetune_byte > kMaxFinetuneByte ? 1 : 0) +
         (record.loop_start > 2 * record.length ? 1 : 0);
}

}  // namespace

int out_of_range_record_values(const ModuleImage& image, const ModuleLayout& layout) {
  int count = 0;
  for (int number = 1; number <= layout.instruments; ++number) {
    count += out_of_range_values(read_instrument_record(image, layout, number));
  }
  return count;
}

}  // namespace vandrel

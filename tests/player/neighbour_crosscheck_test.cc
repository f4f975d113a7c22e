// The formats around the family as the players see them: each generated
// neighbour file passes the test by which the second player (libxmp) tells
// that format, and the first player (libopenmpt) refuses it or reads it as
// another format. The converter's refusals of the same files are checked
// in the end-to-end tests.
// Debian's libopenmpt 0.6 knows neither NoiseRunner nor Unic Tracker, whose
// files carry the M.K. tag, and takes them for modules; later versions try
// both formats before ProTracker's.
#include <gtest/gtest.h>

#include <xmp.h>

#include <algorithm>

#include "neighbour_files.h"
#include "openmpt_reading.h"

namespace vandrel::testing {
namespace {

// The format the second player names for the bytes; empty when it names
// none.
std::string xmp_type(const tools::Bytes& bytes) {
  xmp_test_info info{};
  if (xmp_test_module_from_memory(bytes.data(), static_cast<long>(bytes.size()), &info) != 0)
    return "";
  return info.type;
}

TEST(NeighbourFormats, EachFilePassesTheTestThePlayersMakeForItsFormat) {
  for (const tools::NeighbourFile& file : tools::neighbour_files()) {
    SCOPED_TRACE(file.what);
    if (!file.player_type.empty()) {
      EXPECT_EQ(xmp_type(file.bytes), file.player_type);
    }
    const std::unique_ptr<openmpt::module> first = player_if_it_loads(file.bytes);
    const bool tagged = file.bytes.size() >= 1084 &&
                        std::equal(file.bytes.begin() + 1080, file.bytes.begin() + 1084, "M.K.");
    if (first != nullptr && !tagged) {
      const std::string type = first->get_metadata("type");
      EXPECT_NE(type, "mod");
      EXPECT_NE(type, "stk");
    }
  }
}

TEST(OtherFormats, EachFileWithATypePassesTheSecondPlayersTestForIt) {
  int typed = 0;
  for (const tools::NeighbourFile& file : tools::other_format_files()) {
    if (file.player_type.empty()) continue;
    SCOPED_TRACE(file.what);
    EXPECT_EQ(xmp_type(file.bytes), file.player_type);
    ++typed;
  }
  EXPECT_GT(typed, 0);
}

}  // namespace
}  // namespace vandrel::testing

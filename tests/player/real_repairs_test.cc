// Real modules repaired (VANDREL_REAL_MODULES; a stage of CI fetches them):
// each module whose health lists a problem a repair makes, or that the
// repair changes, is repaired with every kind that may be asked for;
// libopenmpt renders the whole song of the source and of the output to
// the same samples unless the repair says what sounds different, and the
// undo puts back the source byte for byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "openmpt_reading.h"
#include "real_modules.h"
#include "repair/repair_kind.h"
#include "vandrel/vandrel.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

// Every kind that --also takes.
std::vector<std::string> every_kind_asked() {
  std::vector<std::string> kinds;
  for (const RepairKind kind : kEveryRepairKind) {
    if (repair_when(kind) != RepairWhen::kNever) kinds.emplace_back(repair_kind_name(kind));
  }
  return kinds;
}

// Whether the health report of the described module lists a problem that
// a repair may make.
bool lists_repairable_problem(const nlohmann::json& info) {
  for (const nlohmann::json& problem : info["health"]) {
    const std::optional<RepairKind> kind = repair_kind_named(std::string(problem["kind"]));
    if (kind && repair_when(*kind) != RepairWhen::kNever) return true;
  }
  return false;
}

bool says_sounds_different(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    if (note.find("; sounds different: ") != std::string::npos) return true;
  }
  return false;
}

TEST(RealModules, RepairsOfEveryKindKeepTheRenderingAndUndoPutsBackTheSource) {
  const char* folder = std::getenv("VANDREL_REAL_MODULES");
  if (folder == nullptr) GTEST_SKIP() << "VANDREL_REAL_MODULES names no folder of real modules";
  const std::vector<std::filesystem::path> paths = modules_under(folder);
  ASSERT_FALSE(paths.empty()) << "no module under " << folder;
  const RepairOptions options{.only = {}, .also = every_kind_asked()};
  int repaired = 0, sounding_different = 0;
  for (const auto& path : paths) {
    SCOPED_TRACE(path.string());
    const Bytes source = read_file(path);
    const Inspection inspection = inspect(source, path.filename().string());
    if (inspection.status != Status::kOk) continue;  // not a module of the family
    const bool listed = lists_repairable_problem(nlohmann::json::parse(inspection.json));
    const Repair repair = vandrel::repair(source, options);
    ASSERT_EQ(repair.status, Status::kOk) << repair.reason;
    if (!listed && repair.output == source) continue;
    ++repaired;
    const std::unique_ptr<openmpt::module> before = player_if_it_loads(source);
    const std::unique_ptr<openmpt::module> after = player_if_it_loads(repair.output);
    ASSERT_EQ(after != nullptr, before != nullptr);
    if (before != nullptr) {
      const bool different = says_sounds_different(repair.notes);
      sounding_different += int{different};
      const std::vector<float> song = openmpt_song(source);
      ASSERT_FALSE(song.empty());
      EXPECT_EQ(openmpt_song(repair.output) != song, different)
          << ::testing::PrintToString(repair.notes);
    }
    const Undo undone = undo(repair.receipt, repair.output);
    ASSERT_EQ(undone.status, Status::kOk) << undone.reason;
    EXPECT_EQ(undone.output, source);
  }
  std::cout << repaired << " of " << paths.size() << " modules had something to repair, "
            << sounding_different << " of them with a repair that sounds different\n";
}

}  // namespace
}  // namespace vandrel::testing

// The players' differential over real modules (VANDREL_REAL_MODULES; a
// stage of CI fetches them): each module converted by each retune and
// remap list of examples/ plays as long in libopenmpt and in libxmp as the
// source, and libxmp takes it for the source's tracker, unless the run
// warned of what changes that.
#include <libopenmpt/libopenmpt.hpp>
#if VANDREL_HAVE_LIBXMP
#include <xmp.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "real_modules.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

// The lists of examples/ that change something.
const char* const kLists[] = {"double-rate.ini", "swap-channels.ini", "rotate-channels.ini",
                              "retune-and-swap.ini"};

// What a player makes of a module: how long it plays, and for libxmp the
// tracker it takes it for.
struct Reading {
  bool loaded = false;
  double seconds = 0;
  std::string tracker;
};

Reading openmpt_reading_of(const Bytes& bytes) {
  try {
    const openmpt::module player(bytes);
    return {true, player.get_duration_seconds(), ""};
  } catch (const openmpt::exception&) {
    return {};
  }
}

#if VANDREL_HAVE_LIBXMP
Reading xmp_reading_of(const Bytes& bytes) {
  Reading reading;
  xmp_context context = xmp_create_context();
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    xmp_frame_info frame;
    xmp_start_player(context, 44100, 0);
    xmp_get_frame_info(context, &frame);
    reading = {true, frame.total_time / 1000.0, info.mod->type};
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return reading;
}
#endif

bool warned(const std::string& err, const std::string& what) {
  return err.find("vandrel: warning: " + what) != std::string::npos;
}

TEST(RealModules, ConversionsPlayAsTheSourceUnlessTheRunWarns) {
  const char* folder = std::getenv("VANDREL_REAL_MODULES");
  if (folder == nullptr) GTEST_SKIP() << "VANDREL_REAL_MODULES names no folder of real modules";
  int converted = 0;
  for (const auto& path : modules_under(folder)) {
    const Bytes source = read_file(path);
    const Reading openmpt_source = openmpt_reading_of(source);
    if (!openmpt_source.loaded) continue;
    for (const char* list : kLists) {
      SCOPED_TRACE(path.string() + " by " + list);
      ScratchDir dir;
      dir.write("in.mod", source);
      dir.write("list.ini", read_file(std::filesystem::path(VANDREL_EXAMPLES_DIR) / list));
      const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
      if (run.exit_code != 0) continue;  // a module the list does not fit
      ++converted;
      const Bytes output = read_file(dir / "out.mod");
      const bool effects = warned(run.err, "the remap puts global effects");
      const Reading openmpt_output = openmpt_reading_of(output);
      ASSERT_TRUE(openmpt_output.loaded);
      if (!effects && !warned(run.err, "libopenmpt takes the output for")) {
        EXPECT_NEAR(openmpt_output.seconds, openmpt_source.seconds, 1e-6) << run.err;
      }
#if VANDREL_HAVE_LIBXMP
      const Reading xmp_source = xmp_reading_of(source), xmp_output = xmp_reading_of(output);
      if (!xmp_source.loaded) continue;
      ASSERT_TRUE(xmp_output.loaded);
      const bool tracker = warned(run.err, "libxmp takes the output for");
      if (!tracker) {
        EXPECT_EQ(xmp_output.tracker, xmp_source.tracker) << run.err;
        if (!effects) {
          EXPECT_NEAR(xmp_output.seconds, xmp_source.seconds, 1e-6) << run.err;
        }
      } else {
        EXPECT_NE(xmp_output.tracker, xmp_source.tracker) << run.err;
      }
#endif
    }
  }
  EXPECT_GT(converted, 0);
}

}  // namespace
}  // namespace vandrel::testing

// Ctrl-C, Ctrl-Break and the console's other events, as Windows delivers
// them to the handler on a thread of its own: the temporary file goes, even
// while the run holds it open, and none is made after. The handler is called
// here as Windows calls it; it ends no process itself (Windows' own handler,
// which runs after it, does). The run is then marked as ending for the rest
// of the test program, so all of it is one test.
#include "cli/os/windows/console_interrupts.h"

#include <gtest/gtest.h>

#include "cli/os/windows/temporary_file.h"
#include "scratch_dir.h"

namespace vandrel {
namespace {

std::wstring folder_of(const testing::ScratchDir& dir) { return dir.path().native() + L"\\"; }

TEST(ConsoleEvent, RemovesTheOpenTemporaryFileAndNoneIsMadeAfter) {
  testing::ScratchDir dir;
  // A temporary file that took its name stays what it became.
  TemporaryFile moved(folder_of(dir));
  ASSERT_EQ(moved.create(), 0u);
  ASSERT_TRUE(WriteFile(moved.handle(), "new", 3, nullptr, nullptr));
  moved.close();
  ASSERT_EQ(moved.move_to(folder_of(dir) + L"out.mod"), 0u);

  TemporaryFile open(folder_of(dir));
  ASSERT_EQ(open.create(), 0u);
  ASSERT_TRUE(WriteFile(open.handle(), "half", 4, nullptr, nullptr));
  EXPECT_EQ(dir.entries().size(), 2u);
  EXPECT_FALSE(remove_temporary_on_console_event(CTRL_C_EVENT));
  open.close();  // the process's end closes it
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mod"});
  EXPECT_EQ(testing::read_file(dir / "out.mod"), (tools::Bytes{'n', 'e', 'w'}));

  TemporaryFile late(folder_of(dir));
  EXPECT_EQ(late.create(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.mod"});
}

}  // namespace
}  // namespace vandrel

// Reading the list's file: only regular files are read, whole (a device
// is /dev/zero on POSIX systems, NUL on Windows).
#include "cli/os/orders_list_file.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace vandrel {
namespace {

TEST(ListFile, OpenReadsOnlyRegularFiles) {
  testing::ScratchDir dir;
  std::optional<OrdersListReader> reader;
  const auto refused = [&](const std::filesystem::path& path) {
    std::string why;
    EXPECT_EQ(OrdersListFile::open(path, &reader, &why), OrdersListFile::OpenResult::CannotOpen)
        << path;
    return why;
  };
  EXPECT_EQ(refused(dir / "missing.ini"), "No such file or directory");
  EXPECT_EQ(refused(dir.path()), "Is a directory");
#ifdef _WIN32
  EXPECT_EQ(refused("NUL"), "not a regular file");
#else
  EXPECT_EQ(refused("/dev/zero"), "not a regular file");
#endif
  EXPECT_FALSE(reader.has_value());
  dir.write("list.ini", std::string("[S]\nk=v\n"));
  std::string why;
  ASSERT_EQ(OrdersListFile::open(dir / "list.ini", &reader, &why),
            OrdersListFile::OpenResult::Opened);
  EXPECT_EQ(reader->value_text("S", "k"), "v");
}

}  // namespace
}  // namespace vandrel

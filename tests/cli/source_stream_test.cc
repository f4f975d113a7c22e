// The source read in parts against a file that changes while it is read:
// cut before its pattern data are read, grown before the rest is copied, or
// rewritten at its size, the run ends with status 3 and the output, never
// completed, leaves the target as it was and no temporary file beside it.
// Unchanged, the same steps give the output the whole file.
#include "cli/os/source_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cli/os/source_file.h"
#include "scratch_dir.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

tools::Bytes numbered(std::size_t size) {
  tools::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

const std::string kEarlier = "an earlier conversion";

struct Files {
  ScratchDir dir;
  std::string source = dir.write("in.mod", numbered(10000)).string();
  std::string output = dir.write("out.mod", kEarlier).string();
};

// The stream of the files' source, its head read and handed on, as a run
// does first.
std::unique_ptr<SourceStream> open_and_hand_on_the_head(const Files& files) {
  std::optional<ModuleImage> head;
  std::unique_ptr<SourceStream> stream;
  const Outcome opened = SourceStream::open(files.source, files.output, false, &head, &stream);
  EXPECT_TRUE(opened.ok()) << opened.reason;
  if (stream == nullptr || !head) {
    ADD_FAILURE() << "no stream";
    return stream;
  }
  EXPECT_EQ(stream->size(), 10000u);
  EXPECT_EQ(head->size(), 10000u);
  EXPECT_EQ(head->held(), kStreamHeadBytes);
  EXPECT_TRUE(stream->write(head->all()).ok());
  return stream;
}

TEST(SourceStream, HandsTheWholeFileOnWhenNothingChanges) {
  Files files;
  {
    const std::unique_ptr<SourceStream> stream = open_and_hand_on_the_head(files);
    ASSERT_NE(stream, nullptr);
    const Outcome passed = stream->pass_rest(kStreamHeadBytes);
    ASSERT_TRUE(passed.ok()) << passed.reason;
    const Outcome finished = stream->finish_output();
    EXPECT_TRUE(finished.ok()) << finished.reason;
  }
  EXPECT_EQ(testing::read_file(files.output), numbered(10000));
  EXPECT_EQ(files.dir.entries(), (std::vector<std::string>{"in.mod", "out.mod"}));
}

TEST(SourceStream, FileCutBeforeItsPatternDataAreReadEndsTheRun) {
  Files files;
  {
    const std::unique_ptr<SourceStream> stream = open_and_hand_on_the_head(files);
    ASSERT_NE(stream, nullptr);
    fs::resize_file(files.source, 6000);
    tools::Bytes grid(4096);
    const Outcome read = stream->read(kStreamHeadBytes, grid);
    EXPECT_EQ(read.status, ExitStatus::SystemError);
    EXPECT_EQ(read.reason,
              "'" + files.source +
                  "' changed size while it was read: it ended after 6000 of its 10000 bytes");
  }
  EXPECT_EQ(testing::read_file(files.output), tools::Bytes(kEarlier.begin(), kEarlier.end()));
  EXPECT_EQ(files.dir.entries(), (std::vector<std::string>{"in.mod", "out.mod"}));
}

TEST(SourceStream, FileGrownBeforeTheRestIsCopiedEndsTheRun) {
  Files files;
  {
    const std::unique_ptr<SourceStream> stream = open_and_hand_on_the_head(files);
    ASSERT_NE(stream, nullptr);
    std::ofstream(files.source, std::ios::binary | std::ios::app) << "0123456789";
    const Outcome passed = stream->pass_rest(kStreamHeadBytes);
    EXPECT_EQ(passed.status, ExitStatus::SystemError);
    EXPECT_EQ(passed.reason,
              "'" + files.source +
                  "' changed size while it was read: 10000 bytes when opened, 10010 now");
  }
  EXPECT_EQ(testing::read_file(files.output), tools::Bytes(kEarlier.begin(), kEarlier.end()));
  EXPECT_EQ(files.dir.entries(), (std::vector<std::string>{"in.mod", "out.mod"}));
}

// Rewritten in place at its size, or given another mode, after the head
// was read: the next read, or the copy of the rest, ends the run, and the
// output is left as it was.
TEST(SourceStream, FileChangedAtItsSizeEndsTheRunAtTheNextStep) {
  const struct {
    const char* what;
    std::size_t rewritten_at;  // where a byte is rewritten; npos: the mode is set
    bool then_read;            // the grid is read next, else the rest is copied
  } cases[] = {
      {"rewritten before the grid is read", 5000, true},
      {"rewritten before the rest is copied", 9999, false},
      {"given another mode before the rest is copied", std::string::npos, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files files;
    {
      const std::unique_ptr<SourceStream> stream = open_and_hand_on_the_head(files);
      ASSERT_NE(stream, nullptr);
      if (c.rewritten_at == std::string::npos) {
        fs::permissions(files.source, fs::perms::owner_read, fs::perm_options::replace);
      } else {
        std::fstream(files.source, std::ios::binary | std::ios::in | std::ios::out)
                .seekp(static_cast<std::streamoff>(c.rewritten_at))
            << 'x';
      }
      ASSERT_EQ(fs::file_size(files.source), 10000u);
      tools::Bytes grid(4096);
      const Outcome outcome =
          c.then_read ? stream->read(kStreamHeadBytes, grid) : stream->pass_rest(kStreamHeadBytes);
      EXPECT_EQ(outcome.status, ExitStatus::SystemError);
      EXPECT_EQ(outcome.reason, "'" + files.source + "' changed while it was read");
    }
    EXPECT_EQ(testing::read_file(files.output), tools::Bytes(kEarlier.begin(), kEarlier.end()));
    EXPECT_EQ(files.dir.entries(), (std::vector<std::string>{"in.mod", "out.mod"}));
  }
}

// What is no regular file with a size is not streamed: it is loaded whole
// as load_source_image loads it, with the same outcome and bytes. So is
// "-", standard input, even where a file has that name, and a file that
// reports no size, which is read to its end.
TEST(SourceStream, LoadsWhatIsNoRegularFileWhole) {
  ScratchDir dir;
  fs::create_directory(dir / "folder.mod");
  dir.write("-", numbered(10000));
  const std::string input = dir.write("input.mod", numbered(300)).string();
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  const int kept_input = dup(STDIN_FILENO);
  ASSERT_GE(kept_input, 0);
  // Each load reads standard input from the start of input.mod.
  const auto from_input = [&](auto&& load) {
    const int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    dup2(fd, STDIN_FILENO);
    close(fd);
    return load();
  };
  for (const std::string& path :
       {(dir / "folder.mod").string(), (dir / "none.mod").string(), std::string("/dev/null"),
        std::string("-"), std::string("/proc/sys/kernel/ostype")}) {
    SCOPED_TRACE(path);
    std::optional<ModuleImage> image;
    std::unique_ptr<SourceStream> stream;
    const Outcome opened =
        from_input([&] { return SourceStream::open(path, "", false, &image, &stream); });
    std::optional<ModuleImage> whole;
    const Outcome loaded = from_input([&] { return load_source_image(path, &whole); });
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(opened.status, loaded.status);
    EXPECT_EQ(opened.reason, loaded.reason);
    ASSERT_EQ(image.has_value(), whole.has_value());
    if (image) {
      EXPECT_TRUE(std::equal(image->all().begin(), image->all().end(), whole->all().begin(),
                             whole->all().end()));
    }
  }
  dup2(kept_input, STDIN_FILENO);
  close(kept_input);
  fs::current_path(here);
}

}  // namespace
}  // namespace vandrel

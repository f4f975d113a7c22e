// The walk's file system on Windows: folders read by their wide names (long
// and beyond ASCII), keys in the letter case the file system keeps with "/"
// between folders, entry names as the folder holds them, and the folder
// parts of paths with either separator and a drive.
#include "cli/os/walk_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "scratch_dir.h"

namespace vandrel {
namespace {

// Goes through u8string() because path.string() on Windows converts to the narrow code page, which
// can lose names beyond ASCII. The bytes are copied one by one, since char8_t text does not
// convert to std::string.
std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(WalkSystem, FolderPartsTakeEitherSeparatorAndKeepRoots) {
  // A root keeps its separator: "C:\c.mod" gives "C:\", because "C:" alone means the current
  // folder of that drive, which is what "C:c.mod" asks for. A bare name gives ".", so the result
  // is never empty here.
  const struct {
    std::string path;
    std::string folder;
  } kCases[] = {
      {"a\\b/c.mod", "a\\b"}, {"a/b\\c.mod", "a/b"}, {"c.mod", "."},    {"\\c.mod", "\\"},
      {"/c.mod", "/"},        {"C:\\c.mod", "C:\\"}, {"C:c.mod", "C:"}, {"C:\\x\\c.mod", "C:\\x"},
  };
  for (const auto& c : kCases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
  EXPECT_TRUE(is_path_separator('\\'));
  EXPECT_TRUE(is_path_separator('/'));
  EXPECT_FALSE(is_path_separator(':'));
}

TEST(WalkSystem, FoldersAreReadByTheirWideNamesWithTheKindOfEachEntry) {
  testing::ScratchDir dir;
  // The same folders as `folder` below, but in UTF-8, with "/" and no prefix: three names of 100
  // characters pass the classic limit of 260, so read_folder has to cope with the length itself.
  const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" +
                           std::string(100, 'f') + "/\xC3\xBC";
  // Behind "\\?\" Windows takes the name as it stands, so the parts are joined with backslashes
  // only. CreateDirectoryW makes one level a call, hence the loop.
  std::wstring folder = L"\\\\?\\" + dir.path().native();
  for (const std::wstring& part : {std::wstring(100, L'd'), std::wstring(100, L'e'),
                                   std::wstring(100, L'f'), std::wstring(L"\u00FC")}) {
    folder += L"\\" + part;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
  const HANDLE file = CreateFileW((folder + L"\\\u65E5.mod").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  std::vector<FolderEntry> entries;
  EXPECT_EQ(read_folder(utf8_of(dir.path()) + "/" + deep, &entries), "");
  // The order in which a folder lists its entries is not relied on. std::string compares bytes as
  // unsigned, so "sub" (0x73) comes before the name that begins with 0xE6.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "sub");
  EXPECT_EQ(entries[0].kind, EntryKind::Folder);
  EXPECT_EQ(entries[1].name, "\xE6\x97\xA5.mod");
  EXPECT_EQ(entries[1].kind, EntryKind::RegularFile);
  EXPECT_TRUE(leads_to_folder(utf8_of(dir.path()) + "\\" + deep));
  EXPECT_FALSE(leads_to_folder(utf8_of(dir.path()) + "/" + deep + "/\xE6\x97\xA5.mod"));

  std::vector<FolderEntry> none;
  EXPECT_EQ(read_folder(utf8_of(dir / "missing"), &none), "No such file or directory");
  EXPECT_TRUE(none.empty());
}

TEST(WalkSystem, KeysAndNamesAreTheFileSystemsWhateverTheCaseAndWayGiven) {
  testing::ScratchDir dir;
  std::filesystem::create_directory(dir / "Sub");
  dir.write("Sub/Song.mod", std::string("module"));
  const std::string root = utf8_of(dir.path());
  const std::string key = path_key(root + "\\Sub\\Song.mod");
  EXPECT_TRUE(key.ends_with("/Sub/Song.mod")) << key;
  EXPECT_EQ(key.find('\\'), std::string::npos) << key;
  // These differ from the first spelling in letter case, in "." and ".." steps, and in a doubled
  // separator.
  for (const std::string& other :
       {root + "/SUB/song.MOD", root + "\\sub\\..\\Sub\\.\\SONG.mod", root + "/Sub//Song.mod"}) {
    EXPECT_EQ(path_key(other), key) << other;
  }
  // A folder's key has no separator at its end; what does not exist is
  // kept as it is written.
  EXPECT_EQ(path_key(root + "\\Sub\\"), key.substr(0, key.size() - 9));
  // "/Song.mod" is 9 characters, so the shortened key ends in "/Sub": the part that exists takes
  // its stored case, the rest keeps the case given.
  EXPECT_EQ(path_key(root + "\\sub\\New\\Out.mod"), key.substr(0, key.size() - 9) + "/New/Out.mod");
  EXPECT_EQ(entry_name(root + "\\SUB\\SONG.MOD"), "Song.mod");
  EXPECT_EQ(entry_name(root + "\\Sub\\missing.MOD"), "missing.MOD");
  EXPECT_EQ(entry_name("C:x.mod"), "x.mod");
  // Nothing follows the last separator, so there is no entry to name.
  EXPECT_EQ(entry_name(root + "\\Sub\\"), "");
}

}  // namespace
}  // namespace vandrel

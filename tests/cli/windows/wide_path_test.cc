// Names for Windows' wide calls: UTF-8 to UTF-16 and back, the "\\?\"
// form only for names past the classic limit, and the roots of full names.
#include "cli/os/windows/wide_path.h"

#include <gtest/gtest.h>

#include "cli/os/windows/wide_text.h"

namespace vandrel {
namespace {

TEST(WideText, Utf8AndUtf16StandForTheSameText) {
  // "é", "日", and U+1F3B5, a surrogate pair in UTF-16.
  const std::string utf8 = "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB5.mod";
  const std::wstring utf16 = L"\u00E9\u65E5\xD83C\xDFB5.mod";
  EXPECT_EQ(utf16_from_utf8(utf8), utf16);
  EXPECT_EQ(utf8_from_utf16(utf16), utf8);
  EXPECT_EQ(utf16_from_utf8(""), L"");
  // An unpaired surrogate is no text that UTF-8 can carry.
  EXPECT_EQ(utf8_from_utf16(L"a\xD83C"
                            L"b"),
            std::nullopt);
  EXPECT_EQ(utf8_from_utf16(L"\xDFB5"), std::nullopt);
  // Shown, it is U+FFFD.
  EXPECT_EQ(utf8_replacing(L"a\xD83C"
                           L"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_replacing(utf16), utf8);
}

TEST(WidePath, ShortNamesAreGivenAsTheyAre) {
  for (const std::wstring& name :
       {std::wstring(L"in.mod"), std::wstring(L"sub/../in.mod"), std::wstring(L"NUL"),
        std::wstring(L"C:\\x\\in.mod"), std::wstring(L"")}) {
    EXPECT_EQ(long_path_form(name), name);
  }
}

TEST(WidePath, LongNamesTakeTheFullFormBehindThePrefix) {
  const std::wstring part(100, L'p');
  const std::wstring relative = L"sub/../" + part + L"/" + part + L"/" + part + L".mod";
  const std::wstring full = full_path(relative);
  ASSERT_GT(full.size(), 300u);
  const std::wstring form = long_path_form(relative);
  EXPECT_EQ(form, L"\\\\?\\" + full);
  EXPECT_EQ(form.find(L'/'), std::wstring::npos);
  EXPECT_EQ(form.find(L"\\sub\\"), std::wstring::npos);
  EXPECT_TRUE(form.ends_with(L"\\" + part + L"\\" + part + L"\\" + part + L".mod"));

  const std::wstring share = L"\\\\server\\share\\" + part + L"\\" + part + L"\\" + part;
  EXPECT_EQ(long_path_form(share),
            L"\\\\?\\UNC\\server\\share\\" + part + L"\\" + part + L"\\" + part);
  // Names already in the long form stay as they are.
  EXPECT_EQ(long_path_form(L"\\\\?\\C:\\" + part + part + part),
            L"\\\\?\\C:\\" + part + part + part);
  EXPECT_EQ(wide_path("\xC3\xA9/" + std::string(300, 'q')),
            L"\\\\?\\" + full_path(L"\u00E9\\" + std::wstring(300, L'q')));
}

TEST(WidePath, RootsOfDrivesAndSharesAndTheLongFormTakenOff) {
  const struct {
    std::wstring full;
    std::size_t root;
  } kRoots[] = {
      {L"C:\\x\\in.mod", 3},
      {L"C:\\", 3},
      {L"c:/x", 3},
      {L"\\\\server\\share\\x", 15},
      {L"\\\\server\\share", 14},
      {L"\\\\.\\pipe\\x", 0},
      {L"\\\\?\\C:\\x", 0},
      {L"in.mod", 0},
  };
  for (const auto& c : kRoots) EXPECT_EQ(root_length(c.full), c.root) << c.full;
  const struct {
    std::wstring name;
    std::wstring plain;
  } kNames[] = {
      {L"\\\\?\\C:\\x\\in.mod", L"C:\\x\\in.mod"},
      {L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
      {L"\\\\?\\Volume{1}\\x", L"\\\\?\\Volume{1}\\x"},
      {L"C:\\x", L"C:\\x"},
  };
  for (const auto& c : kNames) EXPECT_EQ(without_long_prefix(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace vandrel

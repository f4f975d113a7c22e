// File names, list lines and option text holding ESC, NUL, 0x9B (the
// one-byte CSI) and invalid UTF-8: every message shows them escaped, so the
// error stream holds no control code but the line feed, and --info's paths
// on standard output are escaped the same way.
#include <gtest/gtest.h>

#include <map>

#include "test_names.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using namespace std::string_literals;
using tools::ModuleBuilder;

// A valid module, so that a run whose hostile bytes sit in the list, the output or its name gets
// past loading the source. The --info case also writes it under a hostile name.
const tools::Bytes kModule = ModuleBuilder().song({0}).cell(0, 0, 0, {1, 428}).build();
const std::string kRatesOff = "[SRCONV]\nactive=0\n";
const std::string kChannelsOff = "[CHCONV]\nactive=0\n";
// Bytes a terminal would act on: an erase, a colour, a title, the one-byte
// CSI, and a byte pair that is no UTF-8.
const std::string kHostile =
    "\x1B[2J\x1B[31m\x1B]0;x\x07\x9B"
    "1m\xC3(\xFF";
// What kHostile must look like in a message: a control or non-ASCII byte becomes a backslash, x
// and two upper-case hex digits, and printable bytes such as "[2J" stay. The two constants must
// change together.
const std::string kShown = "\\x1B[2J\\x1B[31m\\x1B]0;x\\x07\\x9B1m\\xC3(\\xFF";

struct UntrustedCase {
  const char* what;
  // The contents are std::string, so they can hold a NUL, as "list lines" does.
  std::map<std::string, std::string> files;  // written before the run
  std::vector<std::string> args;
  int status;
  std::string err;            // exact; "{dir}" is the scratch directory
  std::string out_line = {};  // a line standard output must hold, if any
};

// True when `text` holds only printable ASCII and line feeds: no byte
// below 0x20 but the line feed, none of 0x7F..0x9F, none above.
bool only_printable_lines(const std::string& text) {
  for (const char c : text) {
    // As unsigned, bytes from 0x80 up fall under the second test whether or not char is signed. A
    // tab or a carriage return is refused too.
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\n' && (byte < 0x20 || byte >= 0x7F)) return false;
  }
  return true;
}

#ifdef _WIN32
const char kNoBytesOnWindows[] =
    "Windows takes names and arguments as UTF-16 text: bytes that are no UTF-8 cannot be given";

// Whether `text` is UTF-8 that stands for UTF-16 text: no stray, overlong
// or cut sequence, no surrogate.
bool valid_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The length follows from the lead byte; 0 marks one that cannot start a sequence: a
    // continuation byte (0x80..0xBF), 0xC0 and 0xC1, which start only overlong forms, and 0xF5 up,
    // past 0x10FFFF. kHostile is refused here, at its 0x9B.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // Must come before the loop below, which reads text[i + k] up to the full length.
    if (length == 0 || i + length > text.size()) return false;
    // Keeps the lead's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for 4.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. E0 80 80 decodes to 0, below
    // 0x800, so it is overlong; ED A0 80 gives 0xD800, a surrogate.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}
#endif

class UntrustedBytes : public ::testing::TestWithParam<UntrustedCase> {};

TEST_P(UntrustedBytes, ReachTheErrorStreamEscaped) {
  const UntrustedCase& c = GetParam();
#ifdef _WIN32
  // Names and arguments are checked, contents are not, since a file may hold any bytes. So "list
  // lines" and "list value in the reason" still run on Windows.
  for (const auto& [name, content] : c.files) {
    if (!valid_utf8(name)) GTEST_SKIP() << kNoBytesOnWindows;
  }
  for (const std::string& arg : c.args) {
    if (!valid_utf8(arg)) GTEST_SKIP() << kNoBytesOnWindows;
  }
#endif
  ScratchDir dir;
  dir.write("in.mod", kModule);
  for (const auto& [name, content] : c.files) dir.write(name, content);
  const ProcessResult run = run_vandrel(dir, c.args);
  EXPECT_EQ(run.exit_code, c.status);
  std::string err = c.err;
  // The table is built before the scratch directory exists, so its path is filled in here, in the
  // escaped form messages use. Only the first "{dir}" is replaced.
  if (const std::size_t at = err.find("{dir}"); at != std::string::npos) {
    err.replace(at, 5, shown_path(dir.path()));
  }
  EXPECT_EQ(run.err, err);
  // Checked apart from the exact text, so that a raw byte copied into an expected text by mistake
  // still fails.
  EXPECT_TRUE(only_printable_lines(run.err)) << run.err;
  if (!c.out_line.empty()) {
    // The line feeds around both make this match a whole line, the first one included, and not a
    // part of a longer line.
    EXPECT_NE(("\n" + run.out).find("\n" + c.out_line + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(only_printable_lines(run.out)) << run.out;
  }
}

const std::string kStray = "line is not a section, key or comment: ";

// The warning of a list that changed nothing, around the output's name.
const std::string kCopyOfIn = "vandrel: warning: the list changed nothing: ";
const std::string kCopyOfInEnd = " is a copy of in.mod\n";

INSTANTIATE_TEST_SUITE_P(
    Table, UntrustedBytes,
    ::testing::Values(
        UntrustedCase{"missing source",
                      {},
                      {kHostile + ".mod", "out.mod", "list.ini"},
                      2,
                      "vandrel: cannot open '" + kShown + ".mod': No such file or directory\n"},
        UntrustedCase{
            "refused source",
            {{kHostile + ".mod", "tiny"}},
            {kHostile + ".mod", "out.mod", "list.ini"},
            7,
            "vandrel: " + kShown + ".mod: shorter than a module header: 4 bytes of 1084\n"},
        UntrustedCase{"missing list",
                      {},
                      {"in.mod", "out.mod", kHostile + ".ini"},
                      4,
                      "vandrel: cannot open conversion orders list '" + kShown +
                          ".ini' (looked up as '{dir}/" + kShown +
                          ".ini'): No such file or directory\n"},
        UntrustedCase{"list name in a warning",
                      {{kHostile + ".ini", kRatesOff + "stray\n" + kChannelsOff}},
                      {"in.mod", "out.mod", kHostile + ".ini"},
                      0,
                      "vandrel: warning: " + kShown + ".ini:3: " + kStray + "stray\n" + kCopyOfIn +
                          "out.mod" + kCopyOfInEnd},
        UntrustedCase{"output that cannot be created",
                      {{"list.ini", kRatesOff + kChannelsOff}},
                      {"in.mod", "no/" + kHostile, "list.ini"},
                      6,
                      kCopyOfIn + "no/" + kShown + kCopyOfInEnd + "vandrel: cannot create 'no/" +
                          kShown + "': No such file or directory\n"},
        UntrustedCase{
            "list lines",
            {{"list.ini", kRatesOff + kHostile + "\n" + "nul\0byte"s + "\n" + "back\\slash\n" +
                              kHostile + "=1\n" + "[SRC\x9BNV]\nx=1\n" + kChannelsOff}},
            {"in.mod", "out.mod", "list.ini"},
            0,
            "vandrel: warning: list.ini:3: " + kStray + kShown + "\n" +
                "vandrel: warning: list.ini:4: " + kStray + "nul\\x00byte\n" +
                "vandrel: warning: list.ini:5: " + kStray + "back\\\\slash\n" +
                "vandrel: warning: list.ini:6: [SRCONV] key '" + kShown +
                "' is never read: it is not a key of [SRCONV]\n"
                "vandrel: warning: list.ini:7: section [SRC\\x9BNV] is never read; did you mean "
                "[SRCONV]?\n" +
                kCopyOfIn + "out.mod" + kCopyOfInEnd},
        UntrustedCase{
            "list value in the reason",
            {{"list.ini", "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=" +
                              kHostile + "\n" + kChannelsOff}},
            {"in.mod", "out.mod", "list.ini"},
            5,
            "vandrel: list.ini:6: [SRCONV] 1 = " + kShown +
                " is not a number (it must be 500..50000)\n"},
        UntrustedCase{
            "unknown option",
            {},
            {"--" + kHostile, "in.mod", "out.mod", "list.ini"},
            1,
            "vandrel: unknown option '--" + kShown + "'\n" + usage_hint(kConvertSynopsis)},
        UntrustedCase{"info path on both streams",
                      {{kHostile + ".mod", std::string(kModule.begin(), kModule.end())}},
                      {"--info", kHostile + ".mod", kHostile + "-none.mod"},
                      2,
                      "vandrel: cannot open '" + kShown + "-none.mod': No such file or directory\n",
                      kShown + ".mod"}),
    [](const ::testing::TestParamInfo<UntrustedCase>& info) {
      return description_test_name(info.param.what);
    });

}  // namespace
}  // namespace vandrel::testing

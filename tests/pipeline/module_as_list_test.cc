// Telling a module from an orders list: by its tag, or by its control codes;
// lists with odd bytes of their own are still lists.
#include "pipeline/module_as_list.h"

#include <gtest/gtest.h>

#include <string>

#include "module_builder.h"

namespace vandrel {
namespace {

std::string text_of(const tools::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ModuleAsList, ModulesAreToldByTagOrControlCodes) {
  EXPECT_TRUE(looks_like_module(text_of(tools::ModuleBuilder().song({0, 1}).build())));
  // No tag this converter knows: the zeros of the header and patterns tell.
  EXPECT_TRUE(looks_like_module(text_of(tools::ModuleBuilder().tag("").song({0}).build())));
  EXPECT_TRUE(looks_like_module(text_of(tools::ModuleBuilder().tag("ABCD").song({0}).build())));
  // Text all round: a known tag at 1080 tells alone.
  const std::string text(1080, 'n');
  EXPECT_TRUE(looks_like_module(text + "M.K." + text));
  EXPECT_TRUE(looks_like_module(text + "8CHN"));
  EXPECT_FALSE(looks_like_module(text + "ABCD" + text));
}

TEST(ModuleAsList, ListsAreNot) {
  const std::string list = "[SRCONV]\r\nactive=0\r\n\t; comment\n[CHCONV]\nactive=0\n";
  EXPECT_FALSE(looks_like_module(list));
  EXPECT_FALSE(looks_like_module(""));
  // A list in another language, and one with a stray control code or two.
  EXPECT_FALSE(looks_like_module("; Kanäle tauschen \xE2\x86\x94\n" + list));
  EXPECT_FALSE(looks_like_module("\x1B[31m" + list + std::string(3, '\0')));
  // A list long enough to reach offset 1080, with text there.
  EXPECT_FALSE(looks_like_module(list + std::string(2000, ';')));
}

}  // namespace
}  // namespace vandrel

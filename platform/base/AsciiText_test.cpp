#include "platform/base/AsciiText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(AsciiTextTest, ComparesProtocolTextsWithoutCase) {
  EXPECT_TRUE(equalsIgnoringCase("Content-Type", "content-type"));
  EXPECT_FALSE(equalsIgnoringCase("Content-Type", "Content-Typ"));
  EXPECT_FALSE(equalsIgnoringCase("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
  EXPECT_TRUE(containsIgnoringCase("Bearer TOKEN", "token"));
  EXPECT_FALSE(containsIgnoringCase("tok", "token"));
  EXPECT_TRUE(hasSuffixIgnoringCase("fcm_Token", "token"));
  EXPECT_FALSE(hasSuffixIgnoringCase("tokens", "token"));
  EXPECT_EQ(asciiLowercased("Text/HTML; Charset=UTF-8"), "text/html; charset=utf-8");
}

TEST(AsciiTextTest, ChangesTheCaseOfASCIILettersOnly) {
  EXPECT_EQ(asciiLowercased("AZaz09@[`{"), "azaz09@[`{");
  EXPECT_EQ(asciiUppercased("AZaz09@[`{"), "AZAZ09@[`{");
  EXPECT_EQ(asciiUppercased("\xC3\xA4gb"), "\xC3\xA4GB");  // UTF-8 stays as it is
  EXPECT_EQ(asciiLowercased("\xC3\x84GB"), "\xC3\x84gb");
  EXPECT_EQ(asciiUpper('a'), 'A');
  EXPECT_EQ(asciiUpper('z'), 'Z');
  EXPECT_EQ(asciiUpper('{'), '{');
  EXPECT_EQ(asciiLower('A'), 'a');
  EXPECT_EQ(asciiLower('Z'), 'z');
  EXPECT_EQ(asciiLower('@'), '@');
}

}  // namespace
}  // namespace orvane

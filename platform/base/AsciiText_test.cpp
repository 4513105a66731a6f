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

}  // namespace
}  // namespace orvane

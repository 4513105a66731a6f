#include "platform/system/Pasteboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

using PasteboardTest = test::OrvaneTest;
using Writes = std::vector<std::optional<std::string>>;

TEST_F(PasteboardTest, TextIsWrittenReadAndClearedAndOutlivesARestart) {
  auto& pasteboard = Pasteboard::generalPasteboard();
  EXPECT_FALSE(pasteboard.hasStrings());
  EXPECT_EQ(pasteboard.string(), std::nullopt);

  pasteboard.setString("邀请码 A1B2");
  EXPECT_TRUE(pasteboard.hasStrings());
  EXPECT_EQ(pasteboard.string(), "邀请码 A1B2");

  env.restart();
  EXPECT_EQ(Pasteboard::generalPasteboard().string(), "邀请码 A1B2") << "the phone keeps it";

  Pasteboard::generalPasteboard().setString(std::nullopt);
  EXPECT_FALSE(Pasteboard::generalPasteboard().hasStrings());
  EXPECT_EQ(Pasteboard::Sandbox::writes(), (Writes{"邀请码 A1B2", std::nullopt}));
}

TEST_F(PasteboardTest, AWriteThatDoesNotTakeKeepsTheFormerContents) {
  Pasteboard::Sandbox::setContents("from another app");
  Pasteboard::Sandbox::setWritesFail(true);
  auto& pasteboard = Pasteboard::generalPasteboard();
  pasteboard.setString("mine");
  EXPECT_EQ(pasteboard.string(), "from another app");
  EXPECT_EQ(Pasteboard::Sandbox::writes(), (Writes{"mine"}));

  Pasteboard::Sandbox::setWritesFail(false);
  pasteboard.setString("mine");
  EXPECT_EQ(pasteboard.string(), "mine");

  Pasteboard::Sandbox::reset();
  EXPECT_FALSE(pasteboard.hasStrings());
  EXPECT_TRUE(Pasteboard::Sandbox::writes().empty());
}

}  // namespace
}  // namespace orvane::platform

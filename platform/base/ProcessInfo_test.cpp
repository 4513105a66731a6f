#include "platform/base/ProcessInfo.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

class ProcessInfoTest : public ::testing::Test {
 protected:
  void TearDown() override { ProcessInfo::reset(); }
};

TEST_F(ProcessInfoTest, TestsReplaceTheEnvironmentUntilReset) {
  const auto host = ProcessInfo::environment();
  ProcessInfo::setEnvironment({{"ORVANE_DATA_DIR", "/tmp/x"}, {"EMPTY", ""}});

  EXPECT_EQ(ProcessInfo::environmentValue("ORVANE_DATA_DIR"), "/tmp/x");
  EXPECT_EQ(ProcessInfo::environmentValue("EMPTY"), "");
  EXPECT_EQ(ProcessInfo::environmentValue("PATH"), std::nullopt);
  EXPECT_EQ(ProcessInfo::environment().size(), 2u);

  ProcessInfo::reset();
  EXPECT_EQ(ProcessInfo::environment(), host);
}

TEST_F(ProcessInfoTest, HostSnapshotAnswersByName) {
  const auto host = ProcessInfo::environment();
  for (const auto& [name, value] : host) {
    EXPECT_EQ(ProcessInfo::environmentValue(name), value) << name;
  }
  EXPECT_EQ(ProcessInfo::environmentValue("ORVANE_SURELY_NOT_SET_ANYWHERE"), std::nullopt);
}

TEST_F(ProcessInfoTest, IdentityOfTheProcess) {
  EXPECT_EQ(ProcessInfo::processName(), "platform_base_test");
  auto arguments = ProcessInfo::arguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments[0].find("platform_base_test"), std::string::npos);
  EXPECT_GT(ProcessInfo::processIdentifier(), 0);
}

}  // namespace
}  // namespace orvane::platform

#include "platform/base/LogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::platform {
namespace {

struct RecordingSink : LogSink {
  void write(std::string_view subsystem, std::string_view category, LogType type, bool isPublic,
             std::string_view text) override {
    entries.push_back(std::string(subsystem) + "|" + std::string(category) + "|" +
                      std::string(logTypeName(type)) + "|" + (isPublic ? "public" : "private") +
                      "|" + std::string(text));
  }
  std::vector<std::string> entries;
};

// Each test puts back whatever sink the process had.
class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = installLogSink(nullptr); }
  void TearDown() override { installLogSink(previous_); }

 private:
  LogSink* previous_ = nullptr;
};

TEST_F(LogSinkTest, EntriesReachTheInstalledSinkWithEveryField) {
  RecordingSink sink;
  EXPECT_EQ(installLogSink(&sink), nullptr);
  writeLog("com.orvane", "dispatch", LogType::Error, true, "left twice");
  writeLog("com.orvane", "UUID", LogType::Debug, false, "quiet");
  EXPECT_EQ(sink.entries, (std::vector<std::string>{"com.orvane|dispatch|error|public|left twice",
                                                    "com.orvane|UUID|debug|private|quiet"}));
  EXPECT_EQ(installLogSink(nullptr), &sink);
}

TEST_F(LogSinkTest, WithoutASinkEntriesGoToStandardErrorAndDebugStaysSilent) {
  struct Case {
    LogType type;
    bool isPublic;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {LogType::Default, true, "[com.orvane:c] <default> text\n"},
      {LogType::Info, true, "[com.orvane:c] <info> text\n"},
      {LogType::Error, false, "[com.orvane:c] <error> <private>\n"},
      {LogType::Fault, true, "[com.orvane:c] <fault> text\n"},
      {LogType::Debug, true, ""},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    writeLog("com.orvane", "c", c.type, c.isPublic, "text");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected) << logTypeName(c.type);
  }
}

}  // namespace
}  // namespace orvane::platform

/*
 * Checks the settings record by itself, then as the logger's live settings. The first tests cover
 * the preset values and complete copies; the later ones install a record through KVLogUtils and
 * show that a change made on one side is seen on the other. Lines are written on a queue, so a
 * test runs the environment until idle before it looks at the captured log.
 */
#include "sdk/foundation/log/KVLogConfig.h"

#include <gtest/gtest.h>

#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVLogConfigTest : public test::OrvaneTest {};

TEST_F(KVLogConfigTest, Presets) {
  struct Row {
    const char* name;
    std::shared_ptr<KVLogConfig> config;
    KVLogLevel level;
    bool upload;
  };
  // The numbers are level values: 0 verbose, 2 info, 3 warning. Only level and upload vary between
  // the presets, so the loop checks the other fields against fixed values.
  const std::vector<Row> rows = {{"default", KVLogConfig::defaultConfig(), 2, false},
                                 {"debug", KVLogConfig::debugConfig(), 0, false},
                                 {"release", KVLogConfig::releaseConfig(), 3, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KVLogConfig& c = *row.config;
    EXPECT_EQ(c.level(), row.level);
    EXPECT_TRUE(c.enableConsoleLog());
    EXPECT_TRUE(c.enableFileLog());
    EXPECT_EQ(c.enableUpload(), row.upload);
    // 10 * 1024 * 1024 bytes; the file age below is 7 * 86400 seconds.
    EXPECT_EQ(c.maxFileSize(), 10485760u);
    EXPECT_EQ(c.maxFileCount(), 10u);
    EXPECT_EQ(c.autoCleanInterval(), 86400.0);
    EXPECT_EQ(c.maxFileAge(), 604800.0);
    EXPECT_FALSE(c.enableSensitiveFilter());
    EXPECT_FALSE(c.logDirectory());
    EXPECT_FALSE(c.uploadURL());
  }
  // Each call gives a record of its own.
  EXPECT_NE(KVLogConfig::defaultConfig(), KVLogConfig::defaultConfig());
}

// Every one of the eleven fields set away from its default, so that a copy that misses one shows.
TEST_F(KVLogConfigTest, CopyTakesEveryField) {
  KVLogConfig source;
  source.setLevel(4);
  source.setEnableConsoleLog(false);
  source.setEnableFileLog(false);
  source.setEnableUpload(true);
  source.setLogDirectory("/logs");
  source.setMaxFileSize(2048);
  source.setMaxFileCount(3);
  source.setAutoCleanInterval(120);
  source.setMaxFileAge(60);
  source.setEnableSensitiveFilter(true);
  source.setUploadURL("https://u");

  const auto expectSource = [](const KVLogConfig& copy) {
    EXPECT_EQ(copy.level(), 4u);
    EXPECT_FALSE(copy.enableConsoleLog());
    EXPECT_FALSE(copy.enableFileLog());
    EXPECT_TRUE(copy.enableUpload());
    EXPECT_EQ(copy.logDirectory(), "/logs");
    EXPECT_EQ(copy.maxFileSize(), 2048u);
    EXPECT_EQ(copy.maxFileCount(), 3u);
    EXPECT_EQ(copy.autoCleanInterval(), 120.0);
    EXPECT_EQ(copy.maxFileAge(), 60.0);
    EXPECT_TRUE(copy.enableSensitiveFilter());
    EXPECT_EQ(copy.uploadURL(), "https://u");
  };
  {
    SCOPED_TRACE("copy");
    expectSource(KVLogConfig(source));
  }
  {
    SCOPED_TRACE("assignment");
    // The target already holds other values, such as level 0 and console on, so this shows that
    // assignment replaces them.
    KVLogConfig assigned = *KVLogConfig::debugConfig();
    assigned = source;
    expectSource(assigned);
  }
  // A copy is a record of its own.
  KVLogConfig copy(source);
  // Level and URL are kept in different ways, one atomic and one under the mutex, so both are
  // changed to show that nothing is shared.
  copy.setLevel(1);
  copy.setUploadURL(std::nullopt);
  EXPECT_EQ(source.level(), 4u);
  EXPECT_EQ(source.uploadURL(), "https://u");
}

// There is no current file path until setupCurrentLogFile has run, whatever the file switch says.
TEST_F(KVLogConfigTest, LoggerStartsWithDefaultSettings) {
  auto live = KVLogUtils::currentConfig();
  ASSERT_TRUE(live);
  EXPECT_EQ(live->level(), KVLogLevelInfo);
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelInfo);
  EXPECT_FALSE(KVLogUtils::currentLogFilePath());
}

TEST_F(KVLogConfigTest, InstalledRecordIsLive) {
  auto mine = KVLogConfig::debugConfig();
  KVLogUtils::initWithConfig(mine);
  // Comparing the pointers shows that the very record was installed and not a copy of it.
  EXPECT_EQ(KVLogUtils::currentConfig(), mine);
  mine->setLevel(KVLogLevelError);
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelError);
  KVLogUtils::currentConfig()->setMaxFileCount(2);
  EXPECT_EQ(mine->maxFileCount(), 2u);
  KVLogUtils::setLogUploadURL("https://logs.example/upload");
  EXPECT_EQ(mine->uploadURL(), "https://logs.example/upload");
  KVLogUtils::setLogLevel(9);  // not clamped
  EXPECT_EQ(mine->level(), 9u);
}

TEST_F(KVLogConfigTest, InitWithConfigLogsItsStartUpLineWhenTheLevelAllows) {
  KVLogUtils::initWithConfig(nullptr);  // a fresh default record
  env.runUntilIdle();
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelInfo);
  // The label names the thread that formats the line, which is the log queue's and not the test's.
  EXPECT_TRUE(
      env.log().contains("INFO [Background] [SDK_INIT] 日志系统初始化完成（文件写入已禁用）"));

  env.log().clear();
  KVLogUtils::initWithConfig(KVLogConfig::releaseConfig());  // WARNING: below the minimum
  env.runUntilIdle();
  EXPECT_TRUE(env.log().entries().empty());
}

TEST_F(KVLogConfigTest, EnableLogAfterReleaseConfig) {
  KVLogUtils::initWithConfig(KVLogConfig::releaseConfig());
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelWarning);
  KVLogUtils::enableLog(true);
  // Enabling sets a fixed level and does not go back to the Warning that releaseConfig had set.
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelInfo);
  KVLogUtils::enableLog(false);
  EXPECT_EQ(KVLogUtils::currentLogLevel(), KVLogLevelNone);
  // Error is 4 and the minimum is now 5, so the line is refused before it is queued.
  KVLogUtils::error(KVLogTagGeneral, "dropped");
  env.runUntilIdle();
  EXPECT_FALSE(env.log().contains("dropped"));
}

}  // namespace
}  // namespace orvane

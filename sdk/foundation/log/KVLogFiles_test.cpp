/*
 * Runs the listing, sizing, clean-up and rotation of log files on a real folder, with file ages
 * set against the virtual clock. A typical test makes files of chosen ages, queues a clean-up,
 * runs the environment until idle and compares the names left in the folder. Names of current
 * files carry the clock's time, which starts at 08:00:00.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/base/Clock.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A day is 86,400,000 ms; the default age limit is seven of them.
constexpr int64_t kDay = 86400 * 1000;

class KVLogFilesTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    directory = env.dataDirectory() / "Documents" / "KVLogs";
    // The logger opens its file with fopen, which makes no folders, so the folder must exist
    // first.
    fs::create_directories(directory);
    KVLogUtils::currentConfig()->setLogDirectory(directory.string());
  }

  // A file last modified `ageMillis` before the (virtual) clock's now.
  fs::path makeFile(const std::string& name, int64_t ageMillis, const std::string& body = "x") {
    fs::path path = directory / name;
    // The temporary stream closes at the end of this statement. The text must be on disk before
    // the age is set, as a later write would renew the modification time.
    std::ofstream(path) << body;
    setAge(path, ageMillis);
    return path;
  }

  static void setAge(const fs::path& path, int64_t ageMillis) {
    auto when = std::chrono::system_clock::time_point(
        std::chrono::milliseconds(platform::Clock::nowMillis() - ageMillis));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
  }

  // A set, because directory iteration has no fixed order.
  std::set<std::string> remaining() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path directory;
};

TEST_F(KVLogFilesTest, ListsOnlyLogFilesAndSumsTheirSizes) {
  makeFile("kvlog_a.log", 0, "12345");
  makeFile("kvlog_b.log", 0, "123");
  makeFile("kvlog_c.txt", 0, "ignored");
  makeFile("other.log", 0, "ignored");
  std::set<std::string> listed;
  for (const auto& path : KVLogUtils::allLogFilePaths()) listed.insert(path);
  EXPECT_EQ(listed, (std::set<std::string>{(directory / "kvlog_a.log").string(),
                                           (directory / "kvlog_b.log").string()}));
  // 5 bytes and 3 bytes; the two files whose names do not match are not counted.
  EXPECT_EQ(KVLogUtils::totalLogFileSize(), 8u);
  EXPECT_EQ(KVLogUtils::getLogFileContent((directory / "kvlog_a.log").string()), "12345");
  EXPECT_FALSE(KVLogUtils::getLogFileContent((directory / "missing.log").string()));
}

TEST_F(KVLogFilesTest, MissingOrUnsetDirectoryIsEmpty) {
  for (const std::optional<std::string>& dir :
       {std::optional<std::string>(), std::optional<std::string>((directory / "nope").string())}) {
    // Runs once with no directory set and once with a path that does not exist. Cleaning must
    // return quietly in both cases.
    KVLogUtils::currentConfig()->setLogDirectory(dir);
    EXPECT_TRUE(KVLogUtils::allLogFilePaths().empty());
    EXPECT_EQ(KVLogUtils::totalLogFileSize(), 0u);
    KVLogUtils::cleanLogFiles();
    env.runUntilIdle();
  }
}

TEST_F(KVLogFilesTest, ElevenFreshFilesKeepTheTenNewest) {
  for (int i = 0; i < 11; ++i) {
    // File i is i minutes old, so kvlog_10 is the oldest and the one beyond the default count of
    // ten.
    makeFile("kvlog_" + std::to_string(i) + ".log", int64_t{i} * 60 * 1000);
  }
  KVLogUtils::cleanLogFiles();
  EXPECT_EQ(remaining().size(), 11u);  // queued, not run inline
  env.runUntilIdle();
  std::set<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.insert("kvlog_" + std::to_string(i) + ".log");
  EXPECT_EQ(remaining(), expected);
  EXPECT_TRUE(env.log().contains("INFO [Background] [GENERAL] 清理日志文件：kvlog_10.log"));
}

TEST_F(KVLogFilesTest, OldFilesGoEvenBelowTheCount) {
  makeFile("kvlog_new.log", kDay);
  // One second younger than the seven-day limit, so it stays.
  makeFile("kvlog_week.log", 7 * kDay - 1000);
  makeFile("kvlog_old.log", 8 * kDay);
  KVLogUtils::cleanLogFiles();
  env.runUntilIdle();
  EXPECT_EQ(remaining(), (std::set<std::string>{"kvlog_new.log", "kvlog_week.log"}));
  EXPECT_TRUE(env.log().contains("清理日志文件：kvlog_old.log"));
}

TEST_F(KVLogFilesTest, ZeroCountRemovesEverythingButTheCurrentFile) {
  makeFile("kvlog_a.log", 0);
  makeFile("kvlog_b.log", 0);
  // There is no current file here, so the kept count starts at 0 and already meets the limit of 0;
  // even fresh files go.
  KVLogUtils::currentConfig()->setMaxFileCount(0);
  KVLogUtils::cleanLogFiles();
  env.runUntilIdle();
  EXPECT_TRUE(remaining().empty());
}

TEST_F(KVLogFilesTest, OldCurrentFileIsRotated) {
  auto& logger = KVLogUtils::sharedInstance();
  logger.setupCurrentLogFile();
  const std::string first = (directory / "kvlog_20260101_080000.log").string();
  EXPECT_EQ(KVLogUtils::currentLogFilePath(), first);
  EXPECT_TRUE(fs::exists(first));
  setAge(first, 8 * kDay);

  // File names have a precision of one second. Moving from 08:00:00 to 08:01:30 gives the rotated
  // file a name of its own.
  env.advance(90s);
  KVLogUtils::cleanLogFiles();
  env.runUntilIdle();
  const std::string second = (directory / "kvlog_20260101_080130.log").string();
  EXPECT_EQ(KVLogUtils::currentLogFilePath(), second);
  // After the rotation the first file is no longer current, so the same clean-up removes it.
  EXPECT_EQ(remaining(), std::set<std::string>{"kvlog_20260101_080130.log"});
  EXPECT_TRUE(env.log().contains("清理日志文件：kvlog_20260101_080000.log"));
}

TEST_F(KVLogFilesTest, CurrentFileBeyondTheCountIsRotated) {
  KVLogUtils::currentConfig()->setMaxFileCount(2);
  auto& logger = KVLogUtils::sharedInstance();
  logger.setupCurrentLogFile();
  // Newest first the order is c, b, current. The current file has index 2, which reaches the limit
  // of 2, so it is rotated.
  setAge(directory / "kvlog_20260101_080000.log", 3 * 60 * 1000);
  makeFile("kvlog_b.log", 2 * 60 * 1000);
  makeFile("kvlog_c.log", 60 * 1000);

  env.advance(1s);
  KVLogUtils::cleanLogFiles();
  env.runUntilIdle();
  // The new current file and the newest other one.
  EXPECT_EQ(KVLogUtils::currentLogFilePath(), (directory / "kvlog_20260101_080001.log").string());
  EXPECT_EQ(remaining(), (std::set<std::string>{"kvlog_20260101_080001.log", "kvlog_c.log"}));
}

TEST_F(KVLogFilesTest, FreshCurrentFileIsKeptAndCounts) {
  KVLogUtils::currentConfig()->setMaxFileCount(2);
  KVLogUtils::sharedInstance().setupCurrentLogFile();
  makeFile("kvlog_b.log", 60 * 1000);
  makeFile("kvlog_c.log", 2 * 60 * 1000);
  KVLogUtils::cleanLogFiles();
  env.runUntilIdle();
  EXPECT_EQ(KVLogUtils::currentLogFilePath(), (directory / "kvlog_20260101_080000.log").string());
  // The current file takes the first of the two places and b the second, so c, the older one,
  // goes.
  EXPECT_EQ(remaining(), (std::set<std::string>{"kvlog_20260101_080000.log", "kvlog_b.log"}));
}

TEST_F(KVLogFilesTest, AutoCleanTimerRunsTheCleanUpEveryInterval) {
  // The interval is read when the timer starts, so it has to be set before.
  KVLogUtils::currentConfig()->setAutoCleanInterval(60);
  KVLogUtils::sharedInstance().startAutoCleanTimer();
  makeFile("kvlog_old.log", 8 * kDay);
  env.advance(59s);
  EXPECT_EQ(remaining().size(), 1u);
  env.advance(1s);
  EXPECT_TRUE(remaining().empty());

  // It repeats, and starting it again replaces it.
  makeFile("kvlog_old2.log", 8 * kDay);
  env.advance(60s);
  EXPECT_TRUE(remaining().empty());
  KVLogUtils::currentConfig()->setAutoCleanInterval(0);  // cannot serve as a period: stopped
  KVLogUtils::sharedInstance().startAutoCleanTimer();
  makeFile("kvlog_old3.log", 8 * kDay);
  env.advance(120s);
  // No timer is left, so the old file outlives two of the former periods.
  EXPECT_EQ(remaining().size(), 1u);
}

}  // namespace
}  // namespace orvane

/*
 * Checks which entries the log keeps, where they go and how they look. Most tests read entries
 * back through a capture; those about standard error install none and redirect the stream instead.
 * The switches belong to the process, so the fixture resets them after each test.
 */
#include "platform/system/SystemLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace orvane::platform {
namespace {

class SystemLogTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT ends the test early, so a switch left on does not reach the
  // next test.
  void TearDown() override { SystemLog::reset(); }
};

TEST_F(SystemLogTest, CaptureKeepsEveryFieldOfEachEntryInOrder) {
  SystemLog::Capture capture;
  SystemLog::write("com.orvane", "KVLogUtils", LogType::Error, true, "first");
  SystemLog::write("com.orvane", "dispatch", LogType::Default, false, "second");

  auto entries = capture.entries();
  // ASSERT, because the lines below index the vector and must not run when it is shorter.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].subsystem, "com.orvane");
  EXPECT_EQ(entries[0].category, "KVLogUtils");
  EXPECT_EQ(entries[0].type, LogType::Error);
  EXPECT_TRUE(entries[0].isPublic);
  EXPECT_FALSE(entries[1].isPublic);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(capture.contains("seco"));
  capture.clear();
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(SystemLogTest, IsTheSinkOfTheLayersBelow) {
  // Constructing the capture creates the log's state and with it installs the sink, so it has to
  // come before the writeLog calls.
  SystemLog::Capture capture;
  writeLog("com.orvane", "dispatch", LogType::Error, true, "from below");
  // Entries from below pass the same type filter. Debug is off by default, which leaves one entry
  // out of two.
  writeLog("com.orvane", "dispatch", LogType::Debug, true, "debug from below");
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].category, "dispatch");
  EXPECT_EQ(capture.entries()[0].type, LogType::Error);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"from below"});
}

TEST_F(SystemLogTest, DebugEntriesAreDroppedUntilTurnedOn) {
  SystemLog::Capture capture;
  EXPECT_FALSE(SystemLog::isTypeEnabled(LogType::Debug));
  EXPECT_TRUE(SystemLog::isTypeEnabled(LogType::Default));
  EXPECT_TRUE(SystemLog::isTypeEnabled(LogType::Error));
  SystemLog::write("com.orvane", "t", LogType::Debug, true, "hidden");
  // Acts on later writes only; the entry dropped before is not brought back.
  SystemLog::setTypeEnabled(LogType::Debug, true);
  SystemLog::write("com.orvane", "t", LogType::Debug, true, "shown");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"shown"}));
}

TEST_F(SystemLogTest, DiscardingDropsEveryEntry) {
  SystemLog::Capture capture;
  SystemLog::setDiscarding(true);
  // An Error entry has no type switch, so only discarding can be what drops it.
  SystemLog::write("com.orvane", "t", LogType::Error, true, "dropped");
  SystemLog::setDiscarding(false);
  SystemLog::write("com.orvane", "t", LogType::Error, true, "kept");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"kept"}));
}

TEST_F(SystemLogTest, StandardErrorShowsPrivateTextRedacted) {
  ::testing::internal::CaptureStderr();
  // No capture is installed here; one would take both entries and leave standard error empty.
  SystemLog::write("com.orvane", "KVLogUtils", LogType::Default, false, "token=abc");
  SystemLog::write("com.orvane", "KVLogUtils", LogType::Error, true, "visible");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("token=abc"), std::string::npos);
  EXPECT_NE(err.find("[com.orvane:KVLogUtils] <default> <private>"), std::string::npos);
  EXPECT_NE(err.find("<error> visible"), std::string::npos);
}

TEST_F(SystemLogTest, TextIsShownWhenCapturedOrPublicAndTheEntryIsKept) {
  struct Row {
    bool capture;
    bool discarding;
    LogType type;
    bool isPublic;
    bool shown;
  };
  // Columns are capture, discarding, type, public, expected. Discarding wins over a capture and
  // public text (fifth row), and a disabled type does so too (the last two rows).
  const std::vector<Row> table = {
      {false, false, LogType::Default, false, false},  // the host shows "<private>"
      {false, false, LogType::Default, true, true},   {true, false, LogType::Default, false, true},
      {true, false, LogType::Error, true, true},      {true, true, LogType::Default, true, false},
      {false, true, LogType::Error, true, false},     {true, false, LogType::Debug, true, false},
      {false, false, LogType::Debug, true, false},
  };
  for (size_t row = 0; row < table.size(); ++row) {
    const Row& r = table[row];
    // Lives for one row: its destructor uninstalls the capture, so the next row starts without
    // one.
    std::optional<SystemLog::Capture> capture;
    if (r.capture) capture.emplace();
    SystemLog::setDiscarding(r.discarding);
    EXPECT_EQ(SystemLog::showsText(r.type, r.isPublic), r.shown) << "row " << row;
    SystemLog::setDiscarding(false);
  }
  // Standard error that shows private text, as under a debugger.
  SystemLog::setShowsPrivateText(true);
  // The loop's captures are gone, so private text counts as shown only because of the switch.
  EXPECT_TRUE(SystemLog::showsText(LogType::Default, false));
  SystemLog::setDiscarding(true);
  EXPECT_FALSE(SystemLog::showsText(LogType::Default, false));
  SystemLog::reset();
  // Discarding is off again as well, so false now comes from private text being hidden.
  EXPECT_FALSE(SystemLog::showsText(LogType::Default, false));
  SystemLog::Capture capture;
  SystemLog::setTypeEnabled(LogType::Debug, true);
  // A capture and the enabled type together show private Debug text, without the standard error
  // switch.
  EXPECT_TRUE(SystemLog::showsText(LogType::Debug, false));
}

TEST_F(SystemLogTest, StandardErrorShowsPrivateTextAsUnderADebuggerWhenAsked) {
  SystemLog::setShowsPrivateText(true);
  ::testing::internal::CaptureStderr();
  SystemLog::write("com.orvane", "KVLogUtils", LogType::Default, false, "launch line");
  // Called while standard error is still redirected, so both states of the switch land in the same
  // text.
  SystemLog::reset();
  SystemLog::write("com.orvane", "KVLogUtils", LogType::Default, false, "hidden again");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[com.orvane:KVLogUtils] <default> launch line"), std::string::npos);
  EXPECT_EQ(err.find("hidden again"), std::string::npos);
}

TEST_F(SystemLogTest, ConcurrentWritersLoseNoEntry) {
  SystemLog::Capture capture;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 250; ++i) {
        SystemLog::write("com.orvane", "t", LogType::Default, true, std::to_string(t));
      }
    });
  }
  // All writers must finish before the count: 4 threads with 250 entries each make 1000, and a
  // lost append would show as fewer.
  for (auto& w : writers) w.join();
  EXPECT_EQ(capture.entries().size(), 1000u);
}

}  // namespace
}  // namespace orvane::platform

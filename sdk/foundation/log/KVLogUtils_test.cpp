/*
 * Drives the logger through its public calls and compares what comes out at its two ends: the
 * finished lines given to a monitor and the entries recorded by the system log. A call only queues
 * its line, so a test logs, then runs the virtual queues until they are idle, and only then looks
 * at the result. Time is virtual too and moves when a test advances it, which is why whole lines
 * can be compared, date included. The live settings are shared by the calls of a test, so a loop
 * over cases sets what it depends on at the start of each round. The last test swaps the single
 * thread for real ones that log and change settings at once.
 */
#include "sdk/foundation/log/KVLogUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::LogType;
using namespace std::chrono_literals;

// Installs a monitor that collects finished lines. The logger holds at most one monitor, so a test
// that adds its own displaces this one and drain() then returns nothing.
class KVLogUtilsTest : public test::OrvaneTest {
 protected:
  void SetUp() override {
    KVLogUtils::addLogMonitor([this](const std::string& line) { lines.push_back(line); });
  }

  // The lines the monitor received after the log queue and the main queue ran.
  std::vector<std::string> drain() {
    // A line takes two hops, from the log queue to the main queue, and both run inside this call.
    // Reading `lines` without it would find nothing.
    env.runUntilIdle();
    std::vector<std::string> out;
    // The swap leaves `lines` empty, so the next drain() returns only what was logged since this
    // one.
    out.swap(lines);
    return out;
  }

  // Filled on the main queue, which runs on the test's own thread during runUntilIdle, so it needs
  // no lock.
  std::vector<std::string> lines;
};

// A format argument that counts how often it is rendered.
struct CountingArg {
  // The counter lives outside the argument because description() is const and the logger may work
  // on a copy; through the pointer the test still sees each rendering.
  int* renders;
  std::string description() const {
    ++*renders;
    return "counted";
  }
};

// Compares complete lines, so a change in the order of the fields, the separators or the number of
// millisecond digits shows up here.
TEST_F(KVLogUtilsTest, LineCarriesDateLevelThreadTagAndMessage) {
  KVLogUtils::info(KVLogTagNetwork, "hello %@ %ld", "world", 42L);
  EXPECT_EQ(drain(), std::vector<std::string>{
                         "2026-01-01 08:00:00.000 INFO [Background] [NETWORK] hello world 42"});

  // Within one second and across seconds the milliseconds stay right.
  env.advance(1234ms);
  KVLogUtils::error(KVLogTagLogin, "a");
  // The first advance of 1234 ms crosses a second and gives 08:00:01.234; these 5 ms stay within
  // it and give .239.
  env.advance(5ms);
  KVLogUtils::warning(KVLogTagAPI, "b");
  EXPECT_EQ(drain(),
            (std::vector<std::string>{"2026-01-01 08:00:01.234 ERROR [Background] [LOGIN] a",
                                      "2026-01-01 08:00:01.239 WARNING [Background] [API] b"}));
}

// Calls formatLogMessage directly, because the label comes from the thread that formats. A line
// logged the normal way is formatted on the log queue and would read [Background] whichever thread
// made the call.
TEST_F(KVLogUtilsTest, ThreadLabelDescribesTheFormattingThread) {
  // On the main thread.
  EXPECT_EQ(KVLogUtils::formatLogMessage(KVLogLevelInfo, KVLogTagGeneral, "m"),
            "2026-01-01 08:00:00.000 INFO [Main] [GENERAL] m");

  std::vector<std::string> formatted;
  auto other = platform::dispatch::Queue::serial("com.example.other");
  other.async(
      [&] { formatted.push_back(KVLogUtils::formatLogMessage(KVLogLevelDebug, KVLogTagAd, "m")); });
  platform::dispatch::mainQueue().async(
      [&] { formatted.push_back(KVLogUtils::formatLogMessage(KVLogLevelError, KVLogTagAd, "m")); });
  // Both tasks capture `formatted` by reference, so they have to run before the test returns.
  env.runUntilIdle();
  EXPECT_EQ(formatted,
            (std::vector<std::string>{"2026-01-01 08:00:00.000 DEBUG [Background] [AD] m",
                                      "2026-01-01 08:00:00.000 ERROR [Main] [AD] m"}));

  // A thread with a name of its own shows it.
  std::string named;
  // A real thread takes the name, so the test's own thread keeps its label for the rest of the
  // run. The join comes before `named` is read, which makes a lock unnecessary.
  std::thread([&] {
    platform::dispatch::setCurrentThreadName("worker-7");
    named = KVLogUtils::formatLogMessage(KVLogLevelInfo, KVLogTagCache, "m");
  }).join();
  EXPECT_EQ(named, "2026-01-01 08:00:00.000 INFO [worker-7] [CACHE] m");
}

// Checks each entry point against each minimum level, with the expected outcome written out as a
// table instead of computed from the rule under test.
TEST_F(KVLogUtilsTest, EveryEntryPointHonoursTheMinimumLevel) {
  // In a debug build the Verbose and Debug columns would be true at low minimums, so the table
  // below holds only without that flag.
  ASSERT_FALSE(KVLogUtils::isDebugEnvironment()) << "the table is the shipped configuration's";
  // The enumerators are positions in `calls` and in Row::produces, so the three must keep the same
  // order. CoreN stands for logWithLevel with level N.
  enum Entry { Verbose, Debug, Info, Warning, Error, Core0, Core1, Core2, Core3, Core4, Core7 };
  const std::vector<std::function<void()>> calls = {
      [] { KVLogUtils::verbose(KVLogTagGeneral, "v"); },
      [] { KVLogUtils::debug(KVLogTagGeneral, "d"); },
      [] { KVLogUtils::info(KVLogTagGeneral, "i"); },
      [] { KVLogUtils::warning(KVLogTagGeneral, "w"); },
      [] { KVLogUtils::error(KVLogTagGeneral, "e"); },
      [] { KVLogUtils::logWithLevel(0, KVLogTagGeneral, "c0"); },
      [] { KVLogUtils::logWithLevel(1, KVLogTagGeneral, "c1"); },
      [] { KVLogUtils::logWithLevel(2, KVLogTagGeneral, "c2"); },
      [] { KVLogUtils::logWithLevel(3, KVLogTagGeneral, "c3"); },
      [] { KVLogUtils::logWithLevel(4, KVLogTagGeneral, "c4"); },
      [] { KVLogUtils::logWithLevel(7, KVLogTagGeneral, "c7"); },
  };
  struct Row {
    KVLogLevel minimum;
    std::vector<bool> produces;  // by Entry
  };
  // In the row for minimum 0, verbose() and debug() give nothing while Core0 and Core1 do: the
  // build rule sits in the formatted entry points, and logWithLevel compares only the level. In
  // the row for minimum 5 only Core7 is left, since 7 is the one level in the table that reaches
  // 5.
  const std::vector<Row> table = {
      {0, {false, false, true, true, true, true, true, true, true, true, true}},
      {1, {false, false, true, true, true, false, true, true, true, true, true}},
      {2, {false, false, true, true, true, false, false, true, true, true, true}},
      {3, {false, false, false, true, true, false, false, false, true, true, true}},
      {4, {false, false, false, false, true, false, false, false, false, true, true}},
      {5, {false, false, false, false, false, false, false, false, false, false, true}},
      {8, {false, false, false, false, false, false, false, false, false, false, false}},
  };
  for (const Row& row : table) {
    KVLogUtils::setLogLevel(row.minimum);
    // Minimums are stored unclamped, so 8 must read back as 8; the last row relies on that to
    // silence even level 7.
    ASSERT_EQ(KVLogUtils::currentLogLevel(), row.minimum);
    for (size_t entry = 0; entry < calls.size(); ++entry) {
      calls[entry]();
      // Draining after each call ties a line to the entry that made it; otherwise a late line
      // would be counted for the next entry.
      EXPECT_EQ(drain().size(), row.produces[entry] ? 1u : 0u)
          << "minimum " << row.minimum << ", entry " << entry;
      // Only the first five positions are also level numbers. Core0 is position 5 but logs at
      // level 0, so wouldLog(entry) would ask about the wrong level from there on.
      if (entry <= Error) {
        // The entry points' levels are 0 (verbose) to 4 (error), in this order.
        EXPECT_EQ(KVLogUtils::wouldLog(entry), row.produces[entry])
            << "minimum " << row.minimum << ", level " << entry;
      }
    }
  }
}

// Covers the two ways a call can be refused before its arguments are touched: the minimum level is
// too high, or the build leaves out debug and verbose lines.
TEST_F(KVLogUtilsTest, SuppressedCallBuildsNoMessage) {
  int renders = 0;
  KVLogUtils::setLogLevel(KVLogLevelNone);
  KVLogUtils::error(KVLogTagGeneral, "%@", CountingArg{&renders});
  // Now the minimum admits the two calls below, so only the build rule can stop them.
  KVLogUtils::setLogLevel(KVLogLevelVerbose);
  KVLogUtils::verbose(KVLogTagGeneral, "%@", CountingArg{&renders});
  KVLogUtils::debug(KVLogTagGeneral, "%@", CountingArg{&renders});
  EXPECT_EQ(renders, 0);
  KVLogUtils::info(KVLogTagGeneral, "%@", CountingArg{&renders});
  // The count is already 1 before the queues have run: an argument with a description() is
  // rendered when the call takes it, on the caller's thread.
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(drain().size(), 1u);
}

TEST_F(KVLogUtilsTest, NameTables) {
  const std::vector<std::pair<KVLogLevel, std::string>> levels = {
      {0, "VERBOSE"}, {1, "DEBUG"},   {2, "INFO"},    {3, "WARNING"},
      {4, "ERROR"},   {5, "UNKNOWN"}, {7, "UNKNOWN"}, {UINT64_MAX, "UNKNOWN"}};
  for (const auto& [level, name] : levels) EXPECT_EQ(KVLogUtils::stringForLevel(level), name);

  // A name's position is its tag number, so inserting a name in the middle shifts the ones after
  // it. The 21 names cover tags 0 to 20, which makes 21 the first unknown tag.
  const std::vector<std::string> tags = {
      "GENERAL", "AD",       "AD_REQUEST",     "AD_SHOW", "AD_CLICK",     "NETWORK",
      "CACHE",   "BIDDING",  "WATERFALL",      "REWARD",  "INTERSTITIAL", "BANNER",
      "NATIVE",  "SDK_INIT", "INITIALIZATION", "ERROR",   "PERFORMANCE",  "API",
      "IAP",     "FIREBASE", "LOGIN"};
  for (size_t tag = 0; tag < tags.size(); ++tag)
    EXPECT_EQ(KVLogUtils::stringForTag(tag), tags[tag]);
  EXPECT_EQ(KVLogUtils::stringForTag(KVLogTagLogin), "LOGIN");
  EXPECT_EQ(KVLogUtils::stringForTag(21), "UNKNOWN");
  EXPECT_EQ(KVLogUtils::stringForTag(UINT64_MAX), "UNKNOWN");

  // Warnings share the Default type with INFO, and only level 4 maps to Error. Numbers above it
  // fall back to Default, not to Error.
  const std::vector<std::pair<KVLogLevel, LogType>> types = {
      {0, LogType::Debug}, {1, LogType::Debug},   {2, LogType::Default}, {3, LogType::Default},
      {4, LogType::Error}, {5, LogType::Default}, {9, LogType::Default}};
  for (const auto& [level, type] : types) EXPECT_EQ(KVLogUtils::osLogTypeForLevel(level), type);
}

TEST_F(KVLogUtilsTest, UnknownTagAndLevelPrintUnknown) {
  KVLogUtils::setLogLevel(KVLogLevelInfo);
  // Level 7 passes the INFO minimum because 7 >= 2, so an unnamed level is still written, with
  // UNKNOWN in place of its name.
  KVLogUtils::logWithLevel(7, 21, "odd");
  drain();
  auto entries = env.log().entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "2026-01-01 08:00:00.000 UNKNOWN [Background] [UNKNOWN] odd");
  EXPECT_EQ(entries[0].type, LogType::Default);
}

TEST_F(KVLogUtilsTest, SystemLogEntryTypeSubsystemAndVisibility) {
  // Debug entries are switched off in the system log by default. Without this, the cases with
  // levels 0 and 1 would leave no entry to inspect.
  platform::SystemLog::setTypeEnabled(LogType::Debug, true);
  KVLogUtils::setLogLevel(KVLogLevelVerbose);
  struct Case {
    bool filter;
    KVLogLevel level;
    LogType type;
  };
  const std::vector<Case> cases = {{false, 0, LogType::Debug},  {false, 2, LogType::Default},
                                   {false, 4, LogType::Error},  {true, 1, LogType::Debug},
                                   {true, 3, LogType::Default}, {true, 4, LogType::Error}};
  for (const Case& c : cases) {
    // Clearing per case lets the test expect exactly one entry and read it at index 0.
    env.log().clear();
    KVLogUtils::currentConfig()->setEnableSensitiveFilter(c.filter);
    KVLogUtils::logWithLevel(c.level, KVLogTagGeneral, "x");
    env.runUntilIdle();
    auto entries = env.log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].subsystem, "com.orvane");
    EXPECT_EQ(entries[0].category, "KVLogUtils");
    EXPECT_EQ(entries[0].type, c.type) << c.level;
    // An entry is public exactly when the sensitive filter is on: masked text may be shown,
    // unmasked text is marked private.
    EXPECT_EQ(entries[0].isPublic, c.filter);
  }
}

TEST_F(KVLogUtilsTest, DisabledDebugTypeAndConsoleSwitchKeepLinesFromTheSystemLog) {
  KVLogUtils::setLogLevel(KVLogLevelVerbose);
  KVLogUtils::logWithLevel(KVLogLevelDebug, KVLogTagGeneral, "debug");  // debug type is off
  KVLogUtils::currentConfig()->setEnableConsoleLog(false);
  KVLogUtils::error(KVLogTagGeneral, "console off");
  EXPECT_EQ(drain().size(), 2u);  // the monitor still gets both
  EXPECT_TRUE(env.log().entries().empty());
}

TEST_F(KVLogUtilsTest, SensitiveFilterRules) {
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(true);
  // The key keeps its spelling, while the separator and the blanks around it collapse to "=". An
  // opening quote goes with the value but the closing one stays, so key = "v1", more becomes
  // key=***", more.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"password=abc", "password=***"},
      {"PWD : hunter2 next", "PWD=*** next"},
      {"Token:'abc.def'", "Token=***'"},
      {"key = \"v1\", more", "key=***\", more"},
      {"SeCrEt=xyz}", "SeCrEt=***}"},
      {"Authorization: Bearer abc.def", "Authorization=*** abc.def"},
      {"authorization:'sig'", "authorization=***'"},
      // Runs of digits: 6 to 11 and 13 to 19 are masked, both edges of each range.
      {"pin 12345 kept", "pin 12345 kept"},
      {"code 123456 sent", "code *** sent"},
      {"code 1234567 sent", "code *** sent"},
      {"phone 12345678901 sent", "phone *** sent"},
      {"id 123456789012 kept", "id 123456789012 kept"},
      {"card 1234567890123 ok", "card *** ok"},
      {"card 1234567890123456 ok", "card *** ok"},
      {"card 1234567890123456789 ok", "card *** ok"},
      {"long 12345678901234567890 kept", "long 12345678901234567890 kept"},
      {"nothing to hide", "nothing to hide"},
      {"令牌 token=秘密 结束", "令牌 token=*** 结束"},
  };
  // Runs of digits are judged whole: the 20-digit one is left as it is, not masked for its first
  // 19 digits, and 12 digits fall in the gap between the two ranges.
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(KVLogUtils::filterSensitiveInfo(input), expected) << input;
  }

  KVLogUtils::currentConfig()->setEnableSensitiveFilter(false);
  // The switch is read on each call, so turning it off takes effect at once and the text comes
  // back unchanged.
  EXPECT_EQ(KVLogUtils::filterSensitiveInfo("password=abc 1234567"), "password=abc 1234567");
}

// The filter sees the message after its arguments are filled in. "abc" arrives through %@ and is
// still masked, because by then the text reads token=abc.
TEST_F(KVLogUtilsTest, FilterAppliesToTheMessageOnly) {
  KVLogUtils::currentConfig()->setEnableSensitiveFilter(true);
  KVLogUtils::warning(KVLogTagGeneral, "token=%@ user 1234567", "abc");
  EXPECT_EQ(drain(),
            std::vector<std::string>{
                "2026-01-01 08:00:00.000 WARNING [Background] [GENERAL] token=*** user ***"});
}

TEST_F(KVLogUtilsTest, MonitorRunsOnTheMainQueueInOrder) {
  std::vector<std::pair<std::string, bool>> seen;
  KVLogUtils::addLogMonitor([&](const std::string& line) {
    // Keeps the text after the last space, so the messages here have to be single words.
    seen.emplace_back(line.substr(line.rfind(' ') + 1), platform::dispatch::isMainThread());
  });
  KVLogUtils::info(KVLogTagGeneral, "one");
  // Joining at once fixes the order of the calls: "two" is queued before "three" although it comes
  // from another thread.
  std::thread([] { KVLogUtils::error(KVLogTagGeneral, "two"); }).join();
  KVLogUtils::warning(KVLogTagGeneral, "three");
  EXPECT_TRUE(seen.empty());  // nothing runs inline
  env.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {"one", true}, {"two", true}, {"three", true}}));
}

TEST_F(KVLogUtilsTest, MonitorRemovedWhileLinesAreQueuedReceivesNone) {
  int calls = 0;
  KVLogUtils::addLogMonitor([&](const std::string&) {
    ++calls;
    // The monitor removes itself while it is running. This must neither block nor destroy the
    // function in use, and it must hold from the next line on, even for lines handed to the main
    // queue together.
    KVLogUtils::removeLogMonitor();
  });
  for (int i = 0; i < 5; ++i) KVLogUtils::info(KVLogTagGeneral, "line %d", i);
  env.runUntilIdle();
  EXPECT_EQ(calls, 1);

  // Removed before the queue ran: nothing at all, and the lines still reach the system log.
  KVLogUtils::addLogMonitor([&](const std::string&) { ++calls; });
  KVLogUtils::info(KVLogTagGeneral, "late");
  // The line was accepted with its text while a monitor was set, so only its delivery is
  // cancelled.
  KVLogUtils::removeLogMonitor();
  env.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(env.log().contains("late"));
}

TEST_F(KVLogUtilsTest, FormattedCallsTakeTheirArgumentsAtTheCall) {
  Json event = {{"level_id", 12}, {"scene", "win"}};
  std::string name = "level_win";
  KVLogUtils::info(KVLogTagGeneral, "%@ %@ %ld", name, event, 3L);
  // Changed after the call but before the queue's turn. If the logger kept references, the line
  // would show 13 and "changed".
  event["level_id"] = 13;
  name = "changed";
  EXPECT_EQ(drain(), std::vector<std::string>{"2026-01-01 08:00:00.000 INFO [Background] [GENERAL] "
                                              "level_win {\"level_id\":12,\"scene\":\"win\"} 3"});
}

// Depends on the queues standing still between drains: lines pile up in the buffer until drain()
// runs them, so the number dropped is exact.
TEST_F(KVLogUtilsTest, AFullBufferDropsTheOldestLinesWithOneCountedNotice) {
  // The counter runs for the whole process and earlier tests may have raised it, so only
  // differences are compared.
  const uint64_t droppedBefore = KVLogUtils::droppedLineCount();
  const size_t limit = KVLogUtils::kMaxPendingLines;
  const std::string prefix = "2026-01-01 08:00:00.000 ";
  auto line = [&](const std::string& text) {
    return prefix + "INFO [Background] [GENERAL] " + text;
  };
  auto notice = [&](int dropped) {
    return prefix + "WARNING [Background] [GENERAL] [KVLogUtils] The log queue fell behind: " +
           std::to_string(dropped) + " oldest lines were dropped";
  };

  for (size_t i = 0; i < limit + 3; ++i) KVLogUtils::info(KVLogTagGeneral, "line %lu", i);
  std::vector<std::string> out = drain();
  ASSERT_EQ(out.size(), limit + 1);
  EXPECT_EQ(out[0], notice(3));
  EXPECT_EQ(out[1], line("line 3"));
  EXPECT_EQ(out.back(), line("line " + std::to_string(limit + 2)));
  EXPECT_EQ(KVLogUtils::droppedLineCount() - droppedBefore, 3u);

  // Exactly full drops nothing and says nothing.
  for (size_t i = 0; i < limit; ++i) KVLogUtils::info(KVLogTagGeneral, "full %lu", i);
  out = drain();
  ASSERT_EQ(out.size(), limit);
  EXPECT_EQ(out.front(), line("full 0"));

  // A step of the logger (here the user action's message, built on the queue) is never dropped:
  // a line goes instead.
  for (size_t i = 0; i < limit; ++i) KVLogUtils::info(KVLogTagGeneral, "again %lu", i);
  // This queues a step that logs its line only when its turn comes, behind "last", which is
  // already waiting. That is why the tap line arrives at the very end although its call was made
  // first.
  KVLogUtils::logUserAction("tap", Json::object());
  KVLogUtils::info(KVLogTagGeneral, "last");
  out = drain();
  // "again 0" is the one line lost: the notice, "again 1" to "again 9999", "last" and the tap line
  // make 10002.
  ASSERT_EQ(out.size(), limit + 2);
  EXPECT_EQ(out[0], notice(1));
  EXPECT_EQ(out[1], line("again 1"));
  EXPECT_EQ(out[limit], line("last"));
  EXPECT_EQ(out.back(), line("[UserAction] tap"));
  EXPECT_EQ(KVLogUtils::droppedLineCount() - droppedBefore, 4u);
}

TEST_F(KVLogUtilsTest, TheHostLogShowsPrivateLinesAsPrivateWhetherTheMonitorTakesThemOrNot) {
  { platform::SystemLog::Capture displaced; }  // from here entries go to the host's stderr
  ::testing::internal::CaptureStderr();
  KVLogUtils::info(KVLogTagGeneral, "secret %@", Json{{"token", "abc"}});
  // The drain has to come before the monitor is removed, or the first line would not be delivered.
  const std::vector<std::string> taken = drain();
  KVLogUtils::removeLogMonitor();
  KVLogUtils::warning(KVLogTagGeneral, "unseen %@", 7);
  env.runUntilIdle();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The first line had its text built for the monitor and the second had none, yet the host's log
  // shows the same for both. A warning prints as <default> because it shares that type with INFO.
  EXPECT_EQ(err,
            "[com.orvane:KVLogUtils] <default> <private>\n"
            "[com.orvane:KVLogUtils] <default> <private>\n");
  EXPECT_EQ(taken, std::vector<std::string>{"2026-01-01 08:00:00.000 INFO [Background] [GENERAL] "
                                            "secret {\"token\":\"abc\"}"});
}

TEST_F(KVLogUtilsTest, ALineLoggedWhileNobodyShowsItsTextReachesNoLaterMonitor) {
  { platform::SystemLog::Capture displaced; }  // from here entries go to the host's stderr
  KVLogUtils::removeLogMonitor();
  ::testing::internal::CaptureStderr();
  // With neither a monitor nor a capture this line is taken without text. Both lines are processed
  // in the same drain, when a monitor is set again, so it is the mark made at the call that keeps
  // this one from it.
  KVLogUtils::info(KVLogTagGeneral, "before the monitor %@", 1);
  KVLogUtils::addLogMonitor([this](const std::string& line) { lines.push_back(line); });
  KVLogUtils::info(KVLogTagGeneral, "after the monitor %@", 2);
  const std::vector<std::string> taken = drain();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(taken, std::vector<std::string>{
                       "2026-01-01 08:00:00.000 INFO [Background] [GENERAL] after the monitor 2"});
  EXPECT_EQ(err,
            "[com.orvane:KVLogUtils] <default> <private>\n"
            "[com.orvane:KVLogUtils] <default> <private>\n");
}

TEST_F(KVLogUtilsTest, StructuredEntryPoints) {
  struct Case {
    std::function<void()> call;
    std::string tail;  // from the level name on
  };
  // Durations are given in seconds and printed in whole milliseconds, so 0.1504 becomes 150ms.
  // Status 503 raises the line to WARNING where 200 stays at INFO. Decimals follow the stored
  // binary value: 1.2345 lies just below the tie and prints 1.234, while 12.345 lies just above it
  // and prints 12.35.
  const std::vector<Case> cases = {
      {[] {
         // Parameters are added after a second " - " as compact JSON. With an empty or null value
         // the separator is left out as well.
         KVLogUtils::logAdEvent("load", "unit1", Json{{"a", 1}, {"b", "x"}});
       },
       "INFO [Background] [AD_REQUEST] [AdEvent] load - unit1 - {\"a\":1,\"b\":\"x\"}"},
      {[] { KVLogUtils::logAdEvent("load", "unit1", Json::object()); },
       "INFO [Background] [AD_REQUEST] [AdEvent] load - unit1"},
      {[] { KVLogUtils::logNetworkRequest("https://h/p", "GET", 200, 0.1504); },
       "INFO [Background] [NETWORK] [Network] GET https://h/p - 200 - 150ms"},
      {[] { KVLogUtils::logNetworkRequest("https://h/p", "POST", 503, 2); },
       "WARNING [Background] [NETWORK] [Network] POST https://h/p - 503 - 2000ms"},
      {[] { KVLogUtils::logPerformance("fps", 59.944, "fps"); },
       "INFO [Background] [PERFORMANCE] [Performance] fps: 59.94 fps"},
      {[] {
         KVLogUtils::logUserAction("tap", Json{{"id", 3}});
       },
       "INFO [Background] [GENERAL] [UserAction] tap - {\"id\":3}"},
      {[] { KVLogUtils::logUserAction("tap", Json()); },
       "INFO [Background] [GENERAL] [UserAction] tap"},
      {[] { KVLogUtils::logAdLoadPerformance("rewarded", "max", 1.2345, true); },
       "INFO [Background] [PERFORMANCE] Ad Load Performance - Type:rewarded Platform:max "
       "Time:1.234s Success:YES"},
      {[] { KVLogUtils::logBiddingResult("max", 12.345, "levelplay", 3, "u"); },
       "INFO [Background] [BIDDING] Bidding Result - Winner:max(12.35) Loser:levelplay(3.00) "
       "AdUnit:u"},
      {[] { KVLogUtils::logMediationSwitch("max", "levelplay", "timeout", "u"); },
       "WARNING [Background] [WATERFALL] Mediation Switch - From:max To:levelplay "
       "Reason:timeout AdUnit:u"},
  };
  for (const Case& c : cases) {
    c.call();
    auto got = drain();
    ASSERT_EQ(got.size(), 1u) << c.tail;
    EXPECT_EQ(got[0], "2026-01-01 08:00:00.000 " + c.tail);
  }
  // At WARNING the INFO entry points stay silent.
  KVLogUtils::setLogLevel(KVLogLevelWarning);
  KVLogUtils::logUserAction("tap", Json());
  KVLogUtils::logAdLoadPerformance("rewarded", "max", 1, false);
  EXPECT_TRUE(drain().empty());
}

// The byte FF cannot occur in UTF-8, so it is replaced by U+FFFD, whose encoding is the three
// bytes EF BF BD.
TEST_F(KVLogUtilsTest, DictionaryToJSONString) {
  EXPECT_EQ(KVLogUtils::dictionaryToJSONString(Json{{"k", "v"}, {"n", Json::array({1, true})}}),
            "{\"k\":\"v\",\"n\":[1,true]}");
  EXPECT_EQ(KVLogUtils::dictionaryToJSONString(Json::object()), "{}");
  // Broken UTF-8 is replaced, never thrown.
  EXPECT_EQ(KVLogUtils::dictionaryToJSONString(Json{{"k", std::string("a\xff")}}),
            "{\"k\":\"a\xEF\xBF\xBD\"}");
}

TEST_F(KVLogUtilsTest, TokenFingerprint) {
  // The length is counted after trimming, and 16 is the first that shows any characters: six from
  // the front and four from the back. At 15 both parts stay empty.
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "none"},
      {"", "none"},
      {" \t\r\n ", "empty"},
      {"abcdefghij", "len=10,prefix=,suffix="},
      {" abcdefghijklmno\n", "len=15,prefix=,suffix="},
      {"abcdefghijklmnop", "len=16,prefix=abcdef,suffix=mnop"},
      {"\n eyJhbGciOiJIUzI1NiJ9.payload.signature \t", "len=38,prefix=eyJhbG,suffix=ture"},
  };
  for (const auto& [token, expected] : cases) {
    EXPECT_EQ(KVLogUtils::tokenFingerprintForLogging(token), expected) << token.value_or("(none)");
  }
}

// User name, password and port are dropped along with the path, query and fragment. Without a host
// only the scheme and its colon remain, which keeps a mail address out of the log.
TEST_F(KVLogUtilsTest, URLsAreLoggedByTheirSchemeAndHostOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"fb123://authorize/?state=s#access_token=SECRET&expires_in=60", "fb123://authorize"},
      {"https://user:pw@example.com:8443/path?q=1", "https://example.com"},
      {"mailto:someone@example.com?subject=x", "mailto:"},
  };
  for (const auto& [text, expected] : cases) {
    // The parsed URL is dereferenced directly, so a text added to the table must be one that
    // parses.
    EXPECT_EQ(KVLogUtils::urlForLogging(*platform::URL::withString(text)), expected) << text;
  }
}

TEST_F(KVLogUtilsTest, UploadNeverReportsSuccess) {
  struct Case {
    bool enable;
    std::optional<std::string> url;
    int64_t code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {false, std::nullopt, 1001, "日志上传未启用或URL未设置"},
      {false, "https://logs.example", 1001, "日志上传未启用或URL未设置"},
      {true, std::nullopt, 1001, "日志上传未启用或URL未设置"},
      {true, "https://logs.example", 1002, "日志上传不受支持"},
  };
  for (const Case& c : cases) {
    KVLogUtils::currentConfig()->setEnableUpload(c.enable);
    // The live record carries over from round to round, so the address of an earlier case has to
    // be cleared before this one is set.
    KVLogUtils::currentConfig()->setUploadURL(std::nullopt);
    if (c.url) KVLogUtils::setLogUploadURL(c.url);

    std::vector<std::pair<bool, std::optional<Error>>> results;
    bool onMain = false;
    KVLogUtils::uploadLogFilesWithCompletion([&](bool ok, const std::optional<Error>& error) {
      results.emplace_back(ok, error);
      onMain = platform::dispatch::isMainThread();
    });
    // Switched off: at once, on the caller's thread; otherwise later, on a global queue.
    EXPECT_EQ(results.size(), c.code == 1001 ? 1u : 0u);
    // Gives the 1002 answer its turn on the global queue; the 1001 answer has already arrived.
    env.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(onMain, c.code == 1001);

    KVLogUtils::uploadLogFiles(Json(), [&](bool ok, const std::optional<Error>& error) {
      results.emplace_back(ok, error);
    });
    // This form answers within the call in both cases, unlike the one above, which defers 1002.
    ASSERT_EQ(results.size(), 2u);  // at once
    for (const auto& [ok, error] : results) {
      EXPECT_FALSE(ok);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, "KVLogError");
      EXPECT_EQ(error->code, c.code);
      EXPECT_EQ(error->localizedDescription(), c.message);
    }
  }
  // Without a completion nothing happens.
  KVLogUtils::uploadLogFilesWithCompletion(nullptr);
  // The last case left upload switched on with an address set, so these two calls get past the
  // 1001 check with no function to call. Running until idle gives queued work a chance to show a
  // failure.
  KVLogUtils::uploadLogFiles(Json(), nullptr);
  env.runUntilIdle();
}

TEST_F(KVLogUtilsTest, UploadUnderTheFacadeSettingsFailsWith1001) {
  KVLogUtils::initWithConfig(KVLogConfig::releaseConfig());
  KVLogUtils::setLogUploadURL("https://logs.example");
  // What the facade's log switch does.
  KVLogUtils::enableLog(true);
  // Fetched after initWithConfig, because a record taken earlier would be the replaced one and
  // changes to it would no longer count.
  auto live = KVLogUtils::currentConfig();
  live->setEnableConsoleLog(true);
  live->setEnableFileLog(true);
  live->setEnableUpload(false);
  std::optional<Error> failure;
  KVLogUtils::uploadLogFilesWithCompletion(
      [&](bool, const std::optional<Error>& error) { failure = error; });
  // The queues have not been run here: with upload off, the completion is called before the upload
  // call returns.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, 1001);
}

TEST_F(KVLogUtilsTest, NoOpOperationsAnswerEmpty) {
  int answers = 0;
  KVLogUtils::searchLogs("x", KVLogTagAd, [&](const Json& logs) {
    EXPECT_EQ(logs, Json::array());
    ++answers;
  });
  KVLogUtils::getLogsWithTag(KVLogTagAd, [&](const Json& logs) {
    EXPECT_EQ(logs, Json::array());
    ++answers;
  });
  // Checked without running the queues, so both completions must have been called inside their
  // calls.
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(KVLogUtils::compressLogFiles(Json::array()));
  KVLogUtils::enableRealtimeLogPopup();
  KVLogUtils::disableRealtimeLogPopup();
  KVLogUtils::showLogViewer();
  KVLogUtils::hideLogViewer();
}

// Real threads change the level and the live settings, replace the record and the monitor while
// others log and the queues run.
TEST_F(KVLogUtilsTest, SettingsChangeSafelyWhileOtherThreadsLog) {
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        // Three threads log 2000 such pairs, 12000 lines in all, so the buffer may overflow when
        // the queues fall behind. The text also gives the filter work to do while its switch is
        // being flipped.
        KVLogUtils::warning(KVLogTagGeneral, "worker %d line %d token=abc 1234567", t, i);
        KVLogUtils::logWithLevel(KVLogLevelError, KVLogTagNetwork, "core");
      }
    });
  }
  threads.emplace_back([] {
    for (int i = 0; i < 2000; ++i) {
      KVLogUtils::setLogLevel(i % 6);
      auto live = KVLogUtils::currentConfig();
      live->setEnableSensitiveFilter(i % 2 == 0);
      live->setEnableConsoleLog(i % 3 != 0);
      live->setLogDirectory("/tmp/kv" + std::to_string(i));
      KVLogUtils::setLogUploadURL("https://u/" + std::to_string(i));
      KVLogUtils::enableLog(i % 4 != 0);
      (void)KVLogUtils::currentLogLevel();
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < 500; ++i) {
      auto next = i % 2 ? KVLogConfig::debugConfig() : KVLogConfig::releaseConfig();
      // Replaces the record while other threads may still be using the previous one, which is why
      // the logger keeps retired records alive.
      KVLogUtils::initWithConfig(next);
      if (i % 3 == 0) {
        KVLogUtils::removeLogMonitor();
      } else {
        KVLogUtils::addLogMonitor([&](const std::string&) { ++delivered; });
      }
    }
  });
  // The queues run on the test thread meanwhile, so the log queue reads the settings while
  // they change.
  std::thread joiner([&] {
    // A separate thread does the joining, because the test's thread is needed to run the queues
    // meanwhile.
    for (auto& thread : threads) thread.join();
    stop = true;
  });
  while (!stop.load()) env.runUntilIdle();
  joiner.join();
  // The threads may leave a higher minimum and no monitor, so both are set again before the final
  // line.
  KVLogUtils::setLogLevel(KVLogLevelInfo);
  KVLogUtils::addLogMonitor([&](const std::string&) { ++delivered; });
  KVLogUtils::info(KVLogTagGeneral, "after");
  env.runUntilIdle();
  // How many lines arrived during the race depends on timing; only the final one is certain, so
  // nothing stricter than above zero can be expected.
  EXPECT_GT(delivered.load(), 0);
  EXPECT_TRUE(env.log().contains("after"));
}

}  // namespace
}  // namespace orvane

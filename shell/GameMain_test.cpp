#include "shell/GameMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::shell {
namespace {

TEST(GameOptionsTest, ReadsTheBundleAndTheOptionsInAnyOrder) {
  auto options = GameOptions::parse({"--run-for", "2.5", "demo", "--data-dir", "/tmp/d"});
  EXPECT_TRUE(options.error.empty());
  EXPECT_EQ(options.bundle, "demo");
  EXPECT_EQ(options.dataDirectory, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(options.runForSeconds, 2.5);
  EXPECT_FALSE(options.help);

  options = GameOptions::parse({"demo"});
  EXPECT_TRUE(options.error.empty());
  EXPECT_FALSE(options.dataDirectory.has_value());
  EXPECT_FALSE(options.runForSeconds.has_value());

  EXPECT_FALSE(options.debugLog);
  EXPECT_TRUE(GameOptions::parse({"demo", "--debug-log"}).debugLog);
  EXPECT_TRUE(GameOptions::parse({"--help"}).help);
  EXPECT_TRUE(GameOptions::parse({"demo", "-h"}).help);
  EXPECT_EQ(GameOptions::parse({"demo", "--run-for", "0"}).runForSeconds, 0.0);
}

TEST(GameOptionsTest, UnusableCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "no bundle folder given"},
      {{"--data-dir", "/tmp/d"}, "no bundle folder given"},
      {{"demo", "--data-dir"}, "--data-dir needs a value"},
      {{"demo", "--run-for"}, "--run-for needs a value"},
      {{"demo", "--run-for", ""}, "--run-for needs a value"},
      {{"demo", "--run-for", "soon"}, "--run-for needs a number of seconds, not 'soon'"},
      {{"demo", "--run-for", "-1"}, "--run-for needs a number of seconds, not '-1'"},
      {{"demo", "--run-for", "nan"}, "--run-for needs a number of seconds, not 'nan'"},
      {{"demo", "--run-for", "2s"}, "--run-for needs a number of seconds, not '2s'"},
      {{"demo", "--run-for", "1e99"}, "--run-for needs a number of seconds, not '1e99'"},
      {{"demo", "--fast"}, "unknown option '--fast'"},
      {{"demo", "other"}, "one bundle folder only, not also 'other'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameOptions::parse(c.arguments).error, c.error) << c.error;
  }
}

TEST(GameOptionsTest, TheUsageNamesEveryOption) {
  const std::string usage = GameOptions::usage();
  for (const char* option :
       {"BUNDLE_DIR", "--data-dir DIR", "--run-for SECONDS", "--debug-log", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace orvane::shell

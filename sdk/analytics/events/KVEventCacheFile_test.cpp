#include "sdk/analytics/events/KVEventCacheFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Files.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVEventCacheFileTest : public test::OrvaneTest {
 protected:
  std::filesystem::path path() const { return env.dataDirectory() / "cache" / "events.json"; }
  static Json event(int i) { return {{"eventName", "e" + std::to_string(i)}, {"n", i}}; }
};

TEST_F(KVEventCacheFileTest, AppendsKeepOneValidArray) {
  KVEventCacheFile file(path());
  std::string error;
  ASSERT_TRUE(file.replace({event(1)}, error)) << error;
  for (int i = 2; i <= 4; ++i) ASSERT_TRUE(file.append(event(i), i - 1, error)) << error;
  const Json content = Json::parse(*platform::Files::readFile(path()));
  EXPECT_EQ(content, Json::array({event(1), event(2), event(3), event(4)}));
  EXPECT_FALSE(file.append(event(5), 7, error)) << "a count it does not hold";
  ASSERT_TRUE(file.replace({}, error));
  EXPECT_FALSE(file.exists());
}

// A kill can stop an append after any byte: every such file gives back the old elements, and the
// new one once its line is complete.
TEST_F(KVEventCacheFileTest, AKillAtAnyByteOfAnAppendLosesNothingAlreadyQueued) {
  const std::vector<Json> old = {event(1), event(2)};
  const Json added = {{"eventName", "new"}, {"text", "a}b],c\\n"}, {"nested", {{"k", "}"}}}};
  std::string before;
  {
    KVEventCacheFile file(path());
    std::string error;
    ASSERT_TRUE(file.replace(old, error));
    before = *platform::Files::readFile(path());
  }
  const std::string tail = ",\n" + KVEventCacheFile::line(added) + "\n]";
  const size_t lineEnd = tail.size() - 2;
  for (size_t written = 0; written <= tail.size(); ++written) {
    SCOPED_TRACE(written);
    std::string torn = before.substr(0, before.size() - 2) + tail.substr(0, written);
    if (written < 2) torn += before.substr(before.size() - 2 + written);
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << torn;

    KVEventCacheFile file(path());
    const auto result = file.load();
    std::vector<Json> expected = old;
    if (written >= lineEnd) expected.push_back(added);
    EXPECT_EQ(result.elements, expected);
    EXPECT_NE(result.status, KVEventCacheFile::LoadStatus::Corrupt);
    // The repaired file takes appends again.
    std::string error;
    ASSERT_TRUE(file.append(event(9), expected.size(), error)) << error;
    expected.push_back(event(9));
    EXPECT_EQ(Json::parse(*platform::Files::readFile(path())), Json(expected));
  }
}

TEST_F(KVEventCacheFileTest, WhatIsNotAnArrayIsMovedAside) {
  for (const char* content : {"", "garbage", "{\"a\":1}", "42"}) {
    SCOPED_TRACE(content);
    std::filesystem::create_directories(path().parent_path());
    std::ofstream(path(), std::ios::trunc) << content;
    KVEventCacheFile file(path());
    const auto result = file.load();
    EXPECT_EQ(result.status, KVEventCacheFile::LoadStatus::Corrupt);
    EXPECT_TRUE(result.elements.empty());
    ASSERT_TRUE(result.movedTo.has_value());
    EXPECT_TRUE(std::filesystem::exists(*result.movedTo));
    EXPECT_FALSE(file.exists());
    std::filesystem::remove(*result.movedTo);
  }
}

}  // namespace
}  // namespace orvane

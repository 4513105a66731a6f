#include "sdk/analytics/events/KVEventCacheFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/JsonDepth.h"
#include "platform/system/Files.h"
#include "testing/TestEnvironment.h"
#include "testing/support/DeepJson.h"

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

// The file stays open between appends: one that another writer removed, renamed over or changed
// is never appended to; the caller then writes the whole queue again.
TEST_F(KVEventCacheFileTest, AFileChangedBehindTheCacheIsNotAppendedTo) {
  const auto replaceWith = [&](const std::string& text) {
    const auto other = path().parent_path() / "other.json";
    std::ofstream(other) << text;
    std::filesystem::rename(other, path());
  };
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"removed", [&] { std::filesystem::remove(path()); }},
      {"renamed over, same size", [&] { replaceWith(*platform::Files::readFile(path())); }},
      {"grown in place", [&] { std::ofstream(path(), std::ios::app) << " "; }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    KVEventCacheFile file(path());
    std::string error;
    ASSERT_TRUE(file.replace({event(1)}, error)) << error;
    ASSERT_TRUE(file.append(event(2), 1, error)) << error;
    change();
    const auto before = platform::Files::readFile(path());
    EXPECT_FALSE(file.append(event(3), 2, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::Files::readFile(path()), before) << "nothing written";
    // Written whole again, appends go on in the new file.
    ASSERT_TRUE(file.replace({event(1), event(2), event(3)}, error)) << error;
    ASSERT_TRUE(file.append(event(4), 3, error)) << error;
    EXPECT_EQ(Json::parse(*platform::Files::readFile(path())),
              Json::array({event(1), event(2), event(3), event(4)}));
  }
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

// What identifies the file on disk: a replacement makes a new one.
struct FileIdentity {
  ino_t inode = 0;
  int64_t modifiedNanos = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return {info.st_ino,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

TEST_F(KVEventCacheFileTest, AnIntactFileIsReadWithoutWritingIt) {
  std::vector<Json> events;
  for (int i = 1; i <= 50; ++i) events.push_back(event(i));
  {
    KVEventCacheFile file(path());
    std::string error;
    ASSERT_TRUE(file.replace(events, error)) << error;
  }
  const FileIdentity before = identityOf(path());
  const std::string bytes = *platform::Files::readFile(path());

  KVEventCacheFile file(path());
  const auto result = file.load();
  EXPECT_EQ(result.status, KVEventCacheFile::LoadStatus::Intact);
  EXPECT_FALSE(result.rewritten);
  EXPECT_EQ(result.elements, events);
  EXPECT_EQ(identityOf(path()), before);
  EXPECT_EQ(platform::Files::readFile(path()), bytes);
  // The load knows the file well enough for the next append.
  std::string error;
  ASSERT_TRUE(file.append(event(51), events.size(), error)) << error;
  EXPECT_EQ(identityOf(path()).inode, before.inode) << "appended in place";
  events.push_back(event(51));
  EXPECT_EQ(Json::parse(*platform::Files::readFile(path())), Json(events));
}

TEST_F(KVEventCacheFileTest, AWholeArrayInAnotherLayoutIsWrittenBackOnce) {
  const std::vector<Json> events = {event(1), event(2)};
  const std::string layouts[] = {
      Json(events).dump(),                                            // compact, one line
      Json(events).dump(2),                                           // pretty
      "[\n" + events[0].dump() + ",\n" + events[1].dump() + "\n]\n",  // a line feed after
      "[\n" + events[0].dump() + "\n,\n" + events[1].dump() + "\n]",  // the comma alone
  };
  for (const std::string& text : layouts) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(path().parent_path());
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << text;
    KVEventCacheFile file(path());
    const auto result = file.load();
    EXPECT_EQ(result.status, KVEventCacheFile::LoadStatus::Intact);
    EXPECT_TRUE(result.rewritten);
    EXPECT_EQ(result.elements, events);
    std::string error;
    ASSERT_TRUE(file.append(event(3), 2, error)) << error;
    EXPECT_EQ(Json::parse(*platform::Files::readFile(path())),
              Json::array({event(1), event(2), event(3)}));
    // Now in the layout: the next load writes nothing.
    const FileIdentity written = identityOf(path());
    EXPECT_FALSE(KVEventCacheFile(path()).load().rewritten);
    EXPECT_EQ(identityOf(path()), written);
  }
}

// The file is one JSON text: the array is its first level, so an element may nest one level less
// than outside JSON may. Deeper, the file is moved aside like any unreadable one.
TEST_F(KVEventCacheFileTest, AFileNestedPastTheLimitIsMovedAside) {
  const auto deepEvent = [](size_t levels) {
    return "{\"eventName\":\"deep\",\"d\":" + test::deepArrayText(levels) + "}";
  };
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  const std::string fits = deepEvent(kMaxJsonDepth - 2);  // array, object, arrays: 512
  const std::string past = deepEvent(kMaxJsonDepth - 1);
  const std::string huge = deepEvent(100000);  // 200 KB
  const std::string good = KVEventCacheFile::line(event(1));
  const Case cases[] = {
      {"at the limit", "[\n" + good + ",\n" + fits + "\n]", true},
      {"one level past it", "[\n" + good + ",\n" + past + "\n]", false},
      {"far past it", "[\n" + good + ",\n" + huge + "\n]", false},
      {"far past it, one line", "[" + good + "," + huge + "]", false},
      {"far past it, torn", "[\n" + good + ",\n" + huge.substr(0, huge.size() / 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(path().parent_path());
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << c.text;
    KVEventCacheFile file(path());
    const auto result = file.load();
    if (c.readable) {
      EXPECT_EQ(result.status, KVEventCacheFile::LoadStatus::Intact);
      EXPECT_EQ(result.elements.size(), 2u);
      continue;
    }
    EXPECT_EQ(result.status, KVEventCacheFile::LoadStatus::Corrupt);
    EXPECT_EQ(result.reason, "nested deeper than 512 levels");
    EXPECT_TRUE(result.elements.empty());
    ASSERT_TRUE(result.movedTo.has_value());
    EXPECT_EQ(platform::Files::readFile(*result.movedTo), c.text) << "kept for inspection";
    EXPECT_FALSE(file.exists());
    // The file starts afresh.
    std::string error;
    ASSERT_TRUE(file.append(event(2), 0, error)) << error;
    EXPECT_EQ(Json::parse(*platform::Files::readFile(path())), Json::array({event(2)}));
    std::filesystem::remove(*result.movedTo);
  }
}

TEST_F(KVEventCacheFileTest, LoadingRemovesWhatAnInterruptedReplacementLeft) {
  {
    KVEventCacheFile file(path());
    std::string error;
    ASSERT_TRUE(file.replace({event(1)}, error)) << error;
  }
  const auto left = path().parent_path() / ("." + path().filename().string() + ".tmp-" +
                                            std::to_string(::getpid()) + "-77");
  std::ofstream(left) << std::string(4096, 'x');
  KVEventCacheFile file(path());
  EXPECT_EQ(file.load().elements, std::vector<Json>{event(1)});
  EXPECT_FALSE(std::filesystem::exists(left));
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

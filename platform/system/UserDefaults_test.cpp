#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/base/JsonDepth.h"
#include "platform/base/Singletons.h"
#include "platform/system/Files.h"
#include "platform/system/SystemLog.h"
#include "testing/support/DeepJson.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvane-defaults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Files::setDataDirectory(root_);
    memory_ = std::make_shared<MemoryStorageBackend>();
    UserDefaults::setStorage(memory_);
    UserDefaults::Sandbox::reset();
  }
  void TearDown() override {
    Singletons::teardown();
    UserDefaults::setStorage(nullptr);
    Files::setDataDirectory({});
    fs::remove_all(root_);
  }

  // A new process run of the application: its stores are built again from what was saved.
  static void restart() { Singletons::teardown(); }

  static void useFiles() { UserDefaults::setStorage(nullptr); }

  fs::path preferencesFile(const std::string& suite) const {
    return root_ / "Library" / "Preferences" / (suite + ".json");
  }

  std::vector<fs::path> setAsideFiles() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(root_ / "Library" / "Preferences")) {
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  fs::path root_;
  std::shared_ptr<MemoryStorageBackend> memory_;
  SystemLog::Capture log_;
};

TEST_F(UserDefaultsTest, TypedReadsCoerceAsTheOriginalDoes) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    Json stored;
    std::optional<std::string> string;
    int64_t integer;
    double real;
    bool boolean;
  };
  const Case cases[] = {
      {"12", "12", 12, 12.0, true},
      {" -7xyz", " -7xyz", -7, -7.0, true},
      {"3.75", "3.75", 3, 3.75, true},
      {"YES", "YES", 0, 0.0, true},
      {"yes", "yes", 0, 0.0, true},
      {"true", "true", 0, 0.0, true},
      {"1", "1", 1, 1.0, true},
      {"007", "007", 7, 7.0, true},
      {"NO", "NO", 0, 0.0, false},
      {"false", "false", 0, 0.0, false},
      {"0", "0", 0, 0.0, false},
      {"", "", 0, 0.0, false},
      {"abc", "abc", 0, 0.0, false},
      {"99999999999999999999", "99999999999999999999", kMax, 1e20, true},
      {42, "42", 42, 42.0, true},
      {0, "0", 0, 0.0, false},
      {-5, "-5", -5, -5.0, true},
      {2.5, "2.5", 2, 2.5, true},
      {-0.9, "-0.9", 0, -0.9, true},
      {0.1, "0.1", 0, 0.1, true},
      {100.0, "100", 100, 100.0, true},
      {1e300, "1e+300", kMax, 1e300, true},
      {true, "1", 1, 1.0, true},
      {false, "0", 0, 0.0, false},
      {Json::array({1}), std::nullopt, 0, 0.0, false},
      {Json{{"a", 1}}, std::nullopt, 0, 0.0, false},
      {Json{{"$date", 5}}, std::nullopt, 0, 0.0, false},
  };
  auto& defaults = UserDefaults::standardUserDefaults();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    defaults.setObject(c.stored, "key");
    EXPECT_EQ(defaults.objectForKey("key"), c.stored);
    EXPECT_EQ(defaults.stringForKey("key"), c.string);
    EXPECT_EQ(defaults.integerForKey("key"), c.integer);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.real);
    EXPECT_EQ(defaults.boolForKey("key"), c.boolean);
  }
}

TEST_F(UserDefaultsTest, CollectionsAndTaggedValuesAnswerOnlyForTheirOwnKind) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Json::array({1, "two"}), "array");
  defaults.setObject(Json{{"a", 1}}, "dictionary");
  defaults.setDate(1767225600123, "date");
  defaults.setData("bytes", "data");
  defaults.setString("text", "string");
  const std::string keys[] = {"array", "dictionary", "date", "data", "string", "missing"};
  for (const auto& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(defaults.arrayForKey(key).has_value(), key == "array");
    EXPECT_EQ(defaults.dictionaryForKey(key).has_value(), key == "dictionary");
    EXPECT_EQ(defaults.dateForKey(key).has_value(), key == "date");
    EXPECT_EQ(defaults.dataForKey(key).has_value(), key == "data");
  }
  EXPECT_EQ(defaults.arrayForKey("array"), Json::array({1, "two"}));
  EXPECT_EQ(defaults.dictionaryForKey("dictionary"), (Json{{"a", 1}}));
}

TEST_F(UserDefaultsTest, MissingKeysGiveTheMissingKeyAnswers) {
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.objectForKey("none"), std::nullopt);
  EXPECT_EQ(defaults.stringForKey("none"), std::nullopt);
  EXPECT_EQ(defaults.integerForKey("none"), 0);
  EXPECT_EQ(defaults.doubleForKey("none"), 0.0);
  EXPECT_FALSE(defaults.boolForKey("none"));
  EXPECT_EQ(defaults.dateForKey("none"), std::nullopt);
  EXPECT_EQ(defaults.dataForKey("none"), std::nullopt);
}

TEST_F(UserDefaultsTest, DatesAndBytesAreStoredTaggedAndReadBackAsThemselves) {
  const std::string bytes("\0\xff\x01 binary", 10);
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setDate(1767225600123, "installedAt");
  defaults.setData(bytes, "token");
  EXPECT_EQ(defaults.objectForKey("installedAt"), (Json{{"$date", 1767225600123}}));
  EXPECT_EQ(defaults.objectForKey("token"), (Json{{"$data", "AP8BIGJpbmFyeQ=="}}));

  restart();
  auto& again = UserDefaults::standardUserDefaults();
  EXPECT_EQ(again.dateForKey("installedAt"), 1767225600123);
  EXPECT_EQ(again.dataForKey("token"), bytes);
}

TEST_F(UserDefaultsTest, MalformedTagsReadAsNothing) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(Json{{"$data", "not base64!"}}, "a");
  defaults.setObject(Json{{"$data", 12}}, "b");
  defaults.setObject(Json{{"$date", "yesterday"}}, "c");
  EXPECT_EQ(defaults.dataForKey("a"), std::nullopt);
  EXPECT_EQ(defaults.dataForKey("b"), std::nullopt);
  EXPECT_EQ(defaults.dateForKey("c"), std::nullopt);
}

TEST_F(UserDefaultsTest, SettingNullOrRemovingDeletesTheKey) {
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(1, "a");
  defaults.setBool(true, "b");
  defaults.setDouble(0.5, "c");
  defaults.setObject(nullptr, "a");
  defaults.removeObjectForKey("b");
  defaults.removeObjectForKey("never set");
  EXPECT_EQ(defaults.dictionaryRepresentation(), (Json{{"c", 0.5}}));
}

TEST_F(UserDefaultsTest, SuitesAreSharedPerNameAndKeptApart) {
  auto& standard = UserDefaults::standardUserDefaults();
  auto& group = UserDefaults::suite("group.orvane");
  EXPECT_EQ(&group, &UserDefaults::suite("group.orvane"));
  EXPECT_EQ(&standard, &UserDefaults::suite(""));
  EXPECT_EQ(&standard, &UserDefaults::suite("standard"));
  EXPECT_NE(&standard, &group);
  standard.setString("standard", "where");
  group.setString("group", "where");
  EXPECT_EQ(standard.stringForKey("where"), "standard");
  EXPECT_EQ(group.stringForKey("where"), "group");
  EXPECT_EQ(group.suiteName(), "group.orvane");
}

TEST_F(UserDefaultsTest, ValuesSurviveARestartWithTheMemoryBackend) {
  UserDefaults::standardUserDefaults().setInteger(3, "launches");
  UserDefaults::suite("group.orvane").setString("u-1", "user");
  restart();
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("launches"), 3);
  EXPECT_EQ(UserDefaults::suite("group.orvane").stringForKey("user"), "u-1");

  memory_->removeAll();  // a reinstall
  restart();
  EXPECT_TRUE(UserDefaults::standardUserDefaults().dictionaryRepresentation().empty());
}

TEST_F(UserDefaultsTest, TheNextProcessRunReadsTheFilesBack) {
  useFiles();
  UserDefaults::standardUserDefaults().setString("b", "level");
  UserDefaults::standardUserDefaults().setDate(5, "seen");
  UserDefaults::suite("group/odd name").setInteger(7, "n");
  restart();
  useFiles();  // a fresh backend, as a new process has
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("level"), "b");
  EXPECT_EQ(UserDefaults::standardUserDefaults().dateForKey("seen"), 5);
  EXPECT_EQ(UserDefaults::suite("group/odd name").integerForKey("n"), 7);

  auto text = Files::readFile(preferencesFile("standard"));
  ASSERT_TRUE(text);
  EXPECT_EQ(Json::parse(*text), (Json{{"level", "b"}, {"seen", {{"$date", 5}}}}));
  EXPECT_TRUE(fs::exists(preferencesFile("group%2Fodd%20name")));
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsMovedAsideLoggedAndTheSuiteStartsEmpty) {
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"torn", R"({"level": "b", "coins": 1)"},
      {"not an object", "[1, 2, 3]"},
      {"empty", ""},
      {"binary", std::string("\0\xff\xfe\x01", 4)},
  };
  useFiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(preferencesFile("standard").parent_path());
    std::ofstream(preferencesFile("standard"), std::ios::binary) << c.contents;
    log_.clear();

    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
    ASSERT_EQ(log_.entries().size(), 1u);
    EXPECT_EQ(log_.entries()[0].type, LogType::Error);
    EXPECT_EQ(log_.entries()[0].category, "UserDefaults");
    auto aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Files::readFile(aside[0]), c.contents);

    defaults.setInteger(1, "fresh");
    restart();
    useFiles();
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("fresh"), 1);
    restart();
    fs::remove_all(root_ / "Library");
  }
}

TEST_F(UserDefaultsTest, AFolderInPlaceOfTheFileIsMovedAside) {
  useFiles();
  fs::create_directories(preferencesFile("standard") / "junk");
  EXPECT_TRUE(UserDefaults::standardUserDefaults().dictionaryRepresentation().empty());
  EXPECT_EQ(setAsideFiles().size(), 1u);
  UserDefaults::standardUserDefaults().setBool(true, "ok");
  EXPECT_TRUE(fs::is_regular_file(preferencesFile("standard")));
}

TEST_F(UserDefaultsTest, ACorruptMemoryDocumentIsSetAside) {
  memory_->put("standard", "{\"a\":");
  EXPECT_TRUE(UserDefaults::standardUserDefaults().dictionaryRepresentation().empty());
  EXPECT_EQ(memory_->setAsideNames(), std::vector<std::string>{"standard"});
  EXPECT_TRUE(log_.contains("standard"));
}

// Saving a suite writes every value once per level of nesting: a stored document deeper than
// outside JSON may be is set aside like any unreadable one.
TEST_F(UserDefaultsTest, AStoredSuiteNestedPastTheLimitIsSetAside) {
  memory_->put("standard", "{\"a\":" + test::deepArrayText(kMaxJsonDepth - 1) + "}");
  EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("a").has_value());
  EXPECT_TRUE(memory_->setAsideNames().empty());

  restart();
  memory_->put("standard", "{\"a\":" + test::deepArrayText(100000) + ",\"b\":1}");
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
  EXPECT_EQ(memory_->setAsideNames(), std::vector<std::string>{"standard"});
  EXPECT_TRUE(log_.contains("nested too deeply"));
  defaults.setBool(true, "ok");
  EXPECT_EQ(memory_->document("standard"), "{\n  \"ok\": true\n}");
}

TEST_F(UserDefaultsTest, AFailedSaveIsLoggedAndRetriedBySynchronize) {
  useFiles();
  std::ofstream(root_ / "Library") << "a file where the folder should be";
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setString("kept", "value");
  EXPECT_TRUE(log_.contains("could not be saved"));
  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(defaults.stringForKey("value"), "kept");

  fs::remove(root_ / "Library");
  EXPECT_TRUE(defaults.synchronize());
  restart();
  useFiles();
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("value"), "kept");
}

TEST_F(UserDefaultsTest, TheSandboxCountsSynchronizeCalls) {
  EXPECT_EQ(UserDefaults::Sandbox::synchronizeCount(), 0u);
  EXPECT_TRUE(UserDefaults::standardUserDefaults().synchronize());
  EXPECT_TRUE(UserDefaults::suite("other").synchronize());
  EXPECT_EQ(UserDefaults::Sandbox::synchronizeCount(), 2u);
  UserDefaults::Sandbox::reset();
  EXPECT_EQ(UserDefaults::Sandbox::synchronizeCount(), 0u);
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string suite = t % 2 == 0 ? "" : "shared";
      for (int i = 0; i < kWrites; ++i) {
        auto& defaults = UserDefaults::suite(suite);
        std::string key = std::to_string(t) + "." + std::to_string(i);
        defaults.setInteger(i, key);
        defaults.integerForKey(key);
        defaults.dictionaryRepresentation();
        if (i % 10 == 0) defaults.synchronize();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  restart();
  size_t total = UserDefaults::standardUserDefaults().dictionaryRepresentation().size() +
                 UserDefaults::suite("shared").dictionaryRepresentation().size();
  EXPECT_EQ(total, static_cast<size_t>(kThreads * kWrites));
  EXPECT_EQ(UserDefaults::suite("shared").integerForKey("3.99"), 99);
}

}  // namespace
}  // namespace orvane::platform

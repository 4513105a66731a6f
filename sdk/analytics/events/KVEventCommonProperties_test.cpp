#include "sdk/analytics/events/KVEventCommonProperties.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Provider = KVEventCommonProperties::Provider;
using Entries = KVEventCommonProperties::Entries;

std::vector<std::string> keys(const KVEventCommonProperties& properties) {
  std::vector<std::string> names;
  for (const auto& [key, value] : properties.entries()) names.push_back(key);
  return names;
}

TEST(KVEventCommonPropertiesTest, KeysKeepTheOrderTheyWereFirstSetIn) {
  KVEventCommonProperties properties;
  properties.set({{"b", Json(1)}, {"a", Json(2)}});
  properties.set({{"c", Json(3)}, {"b", Json("again")}});
  EXPECT_EQ(keys(properties), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(properties.resolved().dump(), R"({"b":"again","a":2,"c":3})");
}

TEST(KVEventCommonPropertiesTest, NullOrAnEmptyCallbackRemovesAndIsReportedEvenWhenUnset) {
  KVEventCommonProperties properties;
  properties.set({{"kept", Json(1)}, {"value", Json(2)}, {"callback", Provider([] { return 3; })}});
  const auto removed = properties.set({{"value", Json(nullptr)},
                                       {"callback", Provider()},
                                       {"never", Json(nullptr)},
                                       {"", Json(nullptr)},
                                       {"", Json("skipped")}});
  EXPECT_EQ(removed, (std::vector<std::string>{"value", "callback", "never"}));
  EXPECT_EQ(keys(properties), std::vector<std::string>{"kept"});
}

TEST(KVEventCommonPropertiesTest, CallbacksAreAskedAtEachResolution) {
  int level = 1;
  KVEventCommonProperties properties;
  properties.set({{"level", Provider([&level] { return Json(level); })}});
  EXPECT_EQ(properties.resolved()["level"], 1);
  level = 7;
  EXPECT_EQ(properties.resolved()["level"], 7);
}

TEST(KVEventCommonPropertiesTest, ACallbackThatThrowsOrGivesNothingLeavesItsKeyOut) {
  KVEventCommonProperties properties;
  properties.set({{"throws", Provider([]() -> Json { throw std::runtime_error("no"); })},
                  {"null", Provider([] { return Json(nullptr); })},
                  {"discarded", Provider([] { return Json(Json::value_t::discarded); })},
                  {"fine", Provider([] { return Json("yes"); })}});
  EXPECT_EQ(properties.resolved().dump(), R"({"fine":"yes"})");
  EXPECT_EQ(keys(properties).size(), 4u) << "the callbacks stay for the next resolution";
}

TEST(KVEventCommonPropertiesTest, RemoveAndClear) {
  KVEventCommonProperties properties;
  properties.set({{"a", Json(1)}, {"b", Json(2)}});
  properties.remove("a");
  properties.remove("missing");
  EXPECT_EQ(keys(properties), std::vector<std::string>{"b"});
  properties.clear();
  EXPECT_TRUE(properties.entries().empty());
  EXPECT_EQ(properties.resolved(), Json::object());
}

}  // namespace
}  // namespace orvane

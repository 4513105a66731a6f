// The wire form of an event: the cache file's line written straight from the payload is the
// dictionary's compact dump, whatever the payload holds.
#include "sdk/analytics/events/KVEventPayload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/analytics/events/KVEventCacheFile.h"

namespace orvane {
namespace {

KVEventPayload payload(const Json& attributes) {
  auto made = KVEventPayload::payloadWithName("level_win", 1767225600000, attributes);
  EXPECT_TRUE(made.has_value());
  return made.value_or(KVEventPayload{});
}

TEST(KVEventPayloadTest, TheWireLineIsTheDictionaryAsTheCacheFileWritesIt) {
  struct Case {
    const char* what;
    Json attributes;
  };
  const std::vector<Case> cases = {
      {"no attributes", Json()},
      {"an empty object", Json::object()},
      {"typed fields from the attributes",
       {{"duration", 12}, {"level_time", 30}, {"levelProgress", 80}, {"ad_unit_id", "unit-1"}}},
      {"mapped keys and a mapped key given twice",
       {{"level_id", 7}, {"levelId", 8}, {"ad_scene", "win"}, {"storage_time", 1767225600001}}},
      {"reserved keys and null values left out",
       {{"eventName", "other"}, {"event_uuid", "x"}, {"none", nullptr}, {"kept", true}}},
      {"nested values, escapes and bad UTF-8",
       {{"nested", {{"list", {1, 2.5, "three", Json::object(), Json::array()}}}},
        {"text", "quote \" backslash \\ newline \n 汉字"},
        {"bad", std::string("\xff\xfe ok")},
        {"key \"quoted\"", -3},
        {"汉字键", 1},
        {std::string("bad key \xc3"), 2},
        {"tab\tkey", 3},
        {"back\\slash", 4},
        {"big", uint64_t{18446744073709551615ULL}}}},
  };
  for (const Case& c : cases) {
    const KVEventPayload event = payload(c.attributes);
    std::string wire = "kept";  // appended to, not replaced
    event.appendWireLine(wire);
    EXPECT_EQ(wire, "kept" + KVEventCacheFile::line(event.toDictionary())) << c.what;
  }
}

TEST(KVEventPayloadTest, TheFirstOfAWireKeyWins) {
  const KVEventPayload event = payload({{"levelId", 8}, {"level_id", 7}, {"adNetwork", "a"}});
  const Json wire = event.toDictionary();
  EXPECT_EQ(wire["levelId"], 8);
  EXPECT_EQ(wire["adNetwork"], "a");
  EXPECT_EQ(wire.size(), 5u);  // name, UUID, time and the two attributes

  // Each renamed key against its wire form given first, and a wire form that is not renamed.
  const KVEventPayload more = payload({{"storageTime", 1},
                                       {"storage_time", 2},
                                       {"adScene", "a"},
                                       {"ad_scene", "b"},
                                       {"auction_id", "c"},
                                       {"other", 0}});
  EXPECT_EQ(more.toDictionary(),
            Json::parse(R"({"eventName":"level_win","eventUuid":")" + more.eventUUID +
                        R"(","eventTime":1767225600000,"storageTime":1,"adScene":"a",)"
                        R"("auctionId":"c","other":0})"));
}

}  // namespace
}  // namespace orvane

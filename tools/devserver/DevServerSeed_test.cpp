#include "tools/devserver/DevServerSeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::devserver {
namespace {

TEST(DevServerSeedTest, MembersOfTheDocumentReplaceTheDefaultsTheRestStay) {
  std::string error;
  const auto seed = DevServerSeed::fromJson(
      {{"unacknowledgedOrders", Json::array({"kept as it is"})},
       {"loginAnswers",
        Json::array({{{"code", 1014}}, {{"code", 2001}, {"data", Json::object()}}})}},
      error);
  ASSERT_TRUE(seed) << error;
  EXPECT_EQ(seed->unacknowledgedOrders, Json::array({"kept as it is"}));
  EXPECT_EQ(seed->loginAnswers.size(), 2u);
  const DevServerSeed defaults = DevServerSeed::defaults();
  EXPECT_EQ(seed->adStrategy, defaults.adStrategy);
  EXPECT_EQ(seed->geo, defaults.geo);
  EXPECT_TRUE(DevServerSeed::fromJson(Json::object(), error))
      << "an empty document is the defaults";
}

TEST(DevServerSeedTest, TheDefaultsServeTheDemo) {
  const DevServerSeed seed = DevServerSeed::defaults();
  std::vector<std::string> scenes;
  for (const auto& scene : seed.adStrategy) scenes.push_back(scene["scene_name"]);
  EXPECT_EQ(scenes,
            (std::vector<std::string>{"SCENE_SDK_CONFIG", "SCENE_INTER_LEVEL_WIN",
                                      "SCENE_INTER_LEVEL_FAIL", "SCENE_BANNER_LEVEL_ENTER"}));
  EXPECT_EQ(seed.adStrategy[0]["strategy"][0]["ad_cond"]["sdk_config_sdk_type"], "MAX");
  ASSERT_EQ(seed.unacknowledgedOrders.size(), 2u);
  EXPECT_EQ(seed.unacknowledgedOrders[0]["original_transaction_id"], "1000000000000042");
  EXPECT_EQ(seed.unacknowledgedOrders[1]["original_transaction_id"], "") << "a bad entry";
  EXPECT_TRUE(seed.loginAnswers.empty());
  EXPECT_EQ(seed.geo["nation_name_en_abbr"], "US");
}

TEST(DevServerSeedTest, DocumentsOfTheWrongShapeAreRefusedSayingWhy) {
  struct Case {
    Json document;
    std::string error;
  };
  const std::vector<Case> cases = {
      {Json::array(), "the state is not a JSON object"},
      {{{"adStrategies", Json::array()}}, "unknown member \"adStrategies\""},
      {{{"adStrategy", Json::object()}}, "\"adStrategy\" must be an array of scene objects"},
      {{{"gameStrategy", Json::array({1})}}, "\"gameStrategy\" must be an array of scene objects"},
      {{{"eventConfig", Json::array()}}, "\"eventConfig\" must be an object"},
      {{{"unacknowledgedOrders", "x"}}, "\"unacknowledgedOrders\" must be an array"},
      {{{"loginAnswers", Json::array({{{"code", "200"}}})}}, "\"loginAnswers\" must be an array"},
      {{{"loginAnswers", Json::array({{{"code", 200}, {"message", 1}}})}},
       "\"loginAnswers\" must be an array"},
      {{{"loginAnswers", Json::array({{{"code", 200}, {"data", "x"}}})}},
       "\"loginAnswers\" must be an array"},
      {{{"geo", nullptr}}, "\"geo\" must be an object"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DevServerSeed::fromJson(c.document, error)) << c.document.dump();
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace orvane::devserver

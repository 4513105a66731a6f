#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "sdk/foundation/config/OVConfigReader.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A document whose every value carries its tag, so a reader can tell which one it saw.
Json taggedDocument(const std::string& tag) {
  Json banners = Json::array();
  for (int i = 0; i < 8; ++i) {
    banners.push_back({{"ad_type", "IS"},
                       {"primaryad_unitID", tag + "-banner-" + std::to_string(i)},
                       {"secondad_unitID", tag + "-banner-2nd"},
                       {"is_low", i != 0}});
  }
  Json products = Json::array();
  for (int i = 0; i < 8; ++i) {
    products.push_back(
        {{"productId", tag + "-product-" + std::to_string(i)}, {"dollar_price", "0.99"}});
  }
  return {{"sdk_version", tag},
          {"app_name", tag},
          {"package_name", tag},
          {"sdk_app_id", tag},
          {"ad_config",
           {{"default_sdk_type", "IS"},
            {"IS_AppKey", tag},
            {"Max_AppKey", tag},
            {"BannerIds", banners}}},
          {"IAP_Config", {{"consumableIds", products}}}};
}

bool allTagged(const std::vector<std::string>& values, size_t expected) {
  if (values.size() != expected) return false;
  std::string tag = values.front().substr(0, 1);
  for (const std::string& value : values) {
    if (value.substr(0, 1) != tag) return false;
  }
  return true;
}

class OVConfigReaderThreadsTest : public test::OrvaneTest {};

TEST_F(OVConfigReaderThreadsTest, ReadersNeverSeeAHalfReplacedDocument) {
  const fs::path a = env.dataDirectory() / "a.json";
  const fs::path b = env.dataDirectory() / "b.json";
  std::ofstream(a) << taggedDocument("A").dump();
  std::ofstream(b) << taggedDocument("B").dump();
  OVConfigReader& reader = OVConfigReader::sharedInstance();
  ASSERT_TRUE(reader.loadConfigFromPath(a));

  std::atomic<bool> stop{false};
  std::atomic<int> inconsistent{0};
  std::atomic<int> reads{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < 4; ++r) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        auto& shared = OVConfigReader::sharedInstance();
        std::vector<std::string> units;
        for (const auto& unit : shared.bannerAdConfigs()) units.push_back(unit.ad_unitID);
        if (!allTagged(units, 8)) ++inconsistent;
        if (!allTagged(shared.allIAPProductIds(), 8)) ++inconsistent;
        std::string primary = OVConfigReader::primaryBannerAdUnitId();
        if (primary != "A-banner-0" && primary != "B-banner-0") ++inconsistent;
        auto version = shared.sdkVersion();
        if (version != "A" && version != "B") ++inconsistent;
        if (!shared.configFilePath()) ++inconsistent;
        ++reads;
      }
    });
  }
  std::vector<std::thread> loaders;
  for (int l = 0; l < 2; ++l) {
    loaders.emplace_back([&, l] {
      auto& shared = OVConfigReader::sharedInstance();
      for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(shared.loadConfigFromPath((i + l) % 2 ? b : a));
        if (i % 10 == 0) shared.clearCache();
        if (i % 7 == 0) {
          EXPECT_TRUE(shared.reloadConfig());
        }
      }
    });
  }
  for (auto& loader : loaders) loader.join();
  // Let the readers see the final document a few times too.
  while (reads.load() < 50) std::this_thread::yield();
  stop = true;
  for (auto& thread : threads) thread.join();
  env.runUntilIdle();

  EXPECT_EQ(inconsistent.load(), 0);
  EXPECT_TRUE(reader.isConfigLoaded());
}

}  // namespace
}  // namespace orvane

#include "platform/vendors/facebook/FacebookAppEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/vendors/facebook/FacebookSandbox.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform::vendors::facebook {
namespace {

class FacebookAppEventsTest : public test::OrvaneTest {};

TEST_F(FacebookAppEventsTest, KeepsEventsWithTheirValueToSumInOrder) {
  auto& events = FacebookAppEvents::shared();
  events.logEvent("ad_impression", Json{{"value", 0.5}});
  events.logEvent("FB_Total", 0.035, Json{{FacebookAppEvents::ParameterNameCurrency, "USD"}});
  events.logEvent("not_a_dictionary", Json::array({1}));
  events.logEvent("", Json::object());

  const auto kept = FacebookSandbox::events();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].name, "ad_impression");
  EXPECT_FALSE(kept[0].valueToSum.has_value());
  EXPECT_EQ(kept[0].parameters, Json({{"value", 0.5}}));
  EXPECT_EQ(kept[1].name, "FB_Total");
  EXPECT_EQ(kept[1].valueToSum, 0.035);
  EXPECT_EQ(kept[1].parameters, Json({{"fb_currency", "USD"}}));
  EXPECT_EQ(kept[2].parameters, Json::object());
  EXPECT_EQ(FacebookSandbox::recorder().names(),
            (std::vector<std::string>{"logEvent", "logEventValueToSum", "logEvent", "logEvent"}));
  EXPECT_EQ(FacebookSandbox::eventsNamed("FB_Total").size(), 1u);
}

TEST_F(FacebookAppEventsTest, SafeFromSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        FacebookAppEvents::shared().logEvent("e" + std::to_string(t), 1.0, Json::object());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(FacebookSandbox::events().size(), 200u);
  EXPECT_EQ(FacebookSandbox::eventsNamed("e2").size(), 50u);
}

}  // namespace
}  // namespace orvane::platform::vendors::facebook

#include "platform/base/RespondsTo.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

struct Listener {
  virtual ~Listener() = default;
  virtual bool respondsToSelector(std::string_view) const { return false; }
};

struct RewardListener : Listener {
  bool respondsToSelector(std::string_view selector) const override {
    static const RespondsTo implemented{"didReward:", "didClose:"};
    return implemented(selector);
  }
};

TEST(RespondsToTest, AnswersExactlyTheListedSelectors) {
  RewardListener listener;
  const Listener& base = listener;
  EXPECT_TRUE(base.respondsToSelector("didReward:"));
  EXPECT_TRUE(base.respondsToSelector("didClose:"));
  EXPECT_FALSE(base.respondsToSelector("didReward"));  // the colon is part of the selector
  EXPECT_FALSE(base.respondsToSelector("didShow:"));
  EXPECT_FALSE(Listener().respondsToSelector("didReward:"));
}

}  // namespace
}  // namespace orvane::platform

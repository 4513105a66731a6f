#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// The selectors a delegate implements, for interfaces whose callers ask before calling:
//
//   bool respondsToSelector(std::string_view selector) const override {
//     static const RespondsTo implemented{"ovAdManager:didShowRewardedVideoForScene:adId:"};
//     return implemented(selector);
//   }
class RespondsTo {
 public:
  RespondsTo(std::initializer_list<std::string_view> selectors)
      : selectors_(selectors.begin(), selectors.end()) {}

  bool operator()(std::string_view selector) const {
    return std::find(selectors_.begin(), selectors_.end(), selector) != selectors_.end();
  }

 private:
  std::vector<std::string> selectors_;
};

}  // namespace orvane::platform

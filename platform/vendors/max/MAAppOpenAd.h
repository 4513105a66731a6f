#pragma once

#include <memory>
#include <string>

#include "platform/vendors/max/MaxFullscreenAd.h"

namespace orvane::platform::vendors::max {

// A MAX app-open ad for one unit: a new object for every make(); the caller owns it. Loads
// and shows end as MaxSandbox's scripts of the unit say: the load after its delay (or never), the
// display or its failure, paid revenue, a click and the hide after its delay (or never); the
// sandbox's fire calls act on the unit's latest object. Main thread.
//
// Calls recorded besides those of every full-screen ad: "isReady" ({"class", "adUnitIdentifier",
// "ready"}).
class MAAppOpenAd : public MaxFullscreenAd {
 public:
  // initWithAdUnitIdentifier:
  static std::shared_ptr<MAAppOpenAd> make(const std::string& adUnitIdentifier);

  void setDelegate(std::weak_ptr<MAAdDelegate> delegate) { delegate_ = std::move(delegate); }
  // The full-screen ad's readiness, recorded.
  bool isReady() const;

 protected:
  std::shared_ptr<MAAdDelegate> adDelegate() const override { return delegate_.lock(); }

 private:
  struct Token {};

 public:
  MAAppOpenAd(Token, std::string adUnitIdentifier);

 private:
  std::weak_ptr<MAAdDelegate> delegate_;
};

}  // namespace orvane::platform::vendors::max

/*
 * Keeps one rewarded ad per unit in the process run's map and passes rewards on to that ad's
 * delegate.
 */
#include "platform/vendors/max/MARewardedAd.h"

#include <utility>

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

MARewardedAd::MARewardedAd(Token, std::string adUnitIdentifier)
    : MaxFullscreenAd("MARewardedAd", MAAdFormat::rewarded(), std::move(adUnitIdentifier)) {}

std::shared_ptr<MARewardedAd> MARewardedAd::sharedWithAdUnitIdentifier(
    const std::string& adUnitIdentifier) {
  std::shared_ptr<MARewardedAd> ad;
  {
    auto run = vendor().run();
    // Without a run there is no map to share through, so this object stays unshared and its
    // creation unrecorded.
    if (!run) return std::make_shared<MARewardedAd>(Token{}, adUnitIdentifier);  // teardown
    auto& slot = run->rewardedAds[adUnitIdentifier];
    if (slot) return slot;
    slot = std::make_shared<MARewardedAd>(Token{}, adUnitIdentifier);
    ad = slot;
  }
  // Waits until `run` is released, because recordCreation() takes vendor().run() again.
  ad->recordCreation();
  return ad;
}

void MARewardedAd::deliverReward(const MAAd& ad, const MAReward& reward) {
  if (auto delegate = delegate_.lock()) delegate->didRewardUserForAd(ad, reward);
}

}  // namespace orvane::platform::vendors::max

/*
 * Connects the shared full-screen ad flow to a rewarded delegate, including the reward that the
 * base class otherwise ignores. Each event goes to the delegate if it is still alive and is
 * dropped if not.
 */
#include "platform/vendors/levelplay/LPMRewardedAd.h"

#include <utility>

namespace orvane::platform::vendors::levelplay {

LPMRewardedAd::LPMRewardedAd(std::string adUnitId)
    : LPMFullscreenAd(std::move(adUnitId), "REWARDED") {}

void LPMRewardedAd::notifyLoaded(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didLoadAdWithAdInfo(info);
}

void LPMRewardedAd::notifyLoadFailed(const std::string& adUnitId, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->didFailToLoadAdWithAdUnitId(adUnitId, error);
}

void LPMRewardedAd::notifyDisplayed(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didDisplayAdWithAdInfo(info);
}

void LPMRewardedAd::notifyDisplayFailed(const LPMAdInfo& info, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->didFailToDisplayAdWithAdInfo(info, error);
}

void LPMRewardedAd::notifyClicked(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didClickAdWithAdInfo(info);
}

void LPMRewardedAd::notifyRewarded(const LPMAdInfo& info, const LPMReward& reward) {
  if (auto delegate = delegate_.lock()) delegate->didRewardAdWithAdInfo(info, reward);
  // Locked afresh because the first callback may replace or release the delegate; the second then
  // goes to whichever delegate is set by that time. One reward thus reaches a delegate through two
  // callbacks, so granting it in both would count it twice.
  if (auto delegate = delegate_.lock()) delegate->didRewardUserWithAdInfo(info);
}

void LPMRewardedAd::notifyClosed(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didCloseAdWithAdInfo(info);
}

}  // namespace orvane::platform::vendors::levelplay

/*
 * Connects the shared full-screen ad flow to an interstitial delegate. The base class decides when
 * an event happens, and each notify method here hands it to the matching delegate callback. If the
 * delegate is gone or was not set, the event is dropped.
 */
#include "platform/vendors/levelplay/LPMInterstitialAd.h"

#include <utility>

namespace orvane::platform::vendors::levelplay {

LPMInterstitialAd::LPMInterstitialAd(std::string adUnitId)
    : LPMFullscreenAd(std::move(adUnitId), "INTERSTITIAL") {}

void LPMInterstitialAd::notifyLoaded(const LPMAdInfo& info) {
  // The locked pointer keeps the delegate alive until its callback returns.
  if (auto delegate = delegate_.lock()) delegate->didLoadAdWithAdInfo(info);
}

void LPMInterstitialAd::notifyLoadFailed(const std::string& adUnitId, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->didFailToLoadAdWithAdUnitId(adUnitId, error);
}

void LPMInterstitialAd::notifyDisplayed(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didDisplayAdWithAdInfo(info);
}

void LPMInterstitialAd::notifyDisplayFailed(const LPMAdInfo& info, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->didFailToDisplayAdWithAdInfo(info, error);
}

void LPMInterstitialAd::notifyClicked(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didClickAdWithAdInfo(info);
}

void LPMInterstitialAd::notifyClosed(const LPMAdInfo& info) {
  if (auto delegate = delegate_.lock()) delegate->didCloseAdWithAdInfo(info);
}

}  // namespace orvane::platform::vendors::levelplay

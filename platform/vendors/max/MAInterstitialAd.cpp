/*
 * Gives the full-screen base an interstitial's class name and format; objects come from make(),
 * which records the creation, because the constructor needs the private Token.
 */
#include "platform/vendors/max/MAInterstitialAd.h"

#include <utility>

namespace orvane::platform::vendors::max {

MAInterstitialAd::MAInterstitialAd(Token, std::string adUnitIdentifier)
    : MaxFullscreenAd("MAInterstitialAd", MAAdFormat::interstitial(), std::move(adUnitIdentifier)) {
}

std::shared_ptr<MAInterstitialAd> MAInterstitialAd::make(const std::string& adUnitIdentifier) {
  auto ad = std::make_shared<MAInterstitialAd>(Token{}, adUnitIdentifier);
  ad->recordCreation();
  return ad;
}

}  // namespace orvane::platform::vendors::max

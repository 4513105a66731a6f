/*
 * Builds an app-open ad on the shared full-screen base, and adds a record of every readiness query
 * made through this class.
 */
#include "platform/vendors/max/MAAppOpenAd.h"

#include <utility>

#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

MAAppOpenAd::MAAppOpenAd(Token, std::string adUnitIdentifier)
    : MaxFullscreenAd("MAAppOpenAd", MAAdFormat::appOpen(), std::move(adUnitIdentifier)) {}

std::shared_ptr<MAAppOpenAd> MAAppOpenAd::make(const std::string& adUnitIdentifier) {
  auto ad = std::make_shared<MAAppOpenAd>(Token{}, adUnitIdentifier);
  ad->recordCreation();
  return ad;
}

bool MAAppOpenAd::isReady() const {
  // Asked once and kept, so that the recorded answer and the returned one cannot differ.
  const bool ready = MaxFullscreenAd::isReady();
  detail::vendor().recorder().record(
      "isReady",
      {{"class", "MAAppOpenAd"}, {"adUnitIdentifier", adUnitIdentifier()}, {"ready", ready}});
  return ready;
}

}  // namespace orvane::platform::vendors::max

/*
 * Lets tests script and steer the vendor's fake state and read back what the app did. Setters
 * write to the service part of that state, where ads and the SDK look up how to behave; getters
 * copy from the current process run or the call recorder. The commands for a unit go to its latest
 * ad, found through a weak entry that recordCreation() and loadAd() maintain. With no run, getters
 * give empty values and commands answer false.
 */
#include "platform/vendors/max/MaxSandbox.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/vendors/max/MaxFullscreenAd.h"
#include "platform/vendors/max/MaxState.h"

namespace orvane::platform::vendors::max {

using detail::vendor;

namespace {

// None in three cases: no run, a unit without an entry, or an entry whose ad is gone. The
// shared_ptr returned keeps the ad alive for the caller after `run` is released.
std::shared_ptr<MaxFullscreenAd> latestAd(const std::string& adUnitIdentifier) {
  auto run = vendor().run();
  if (!run) return nullptr;
  auto found = run->latestAds.find(adUnitIdentifier);
  return found == run->latestAds.end() ? nullptr : found->second.lock();
}

// Runs `call` on the unit's latest ad outside the sandbox's locks.
template <class Call>
bool withLatestAd(const std::string& adUnitIdentifier, Call call) {
  // latestAd() has let go of `run` by the time `call` runs, so a delegate called from it can use
  // the ad again, which itself asks for vendor().run().
  auto ad = latestAd(adUnitIdentifier);
  if (!ad) return false;
  call(*ad);
  return true;
}

}  // namespace

void MaxSandbox::reset() { vendor().reset(); }

CallRecorder& MaxSandbox::recorder() { return vendor().recorder(); }

void MaxSandbox::setCMPError(std::optional<Error> error) {
  vendor().service()->cmpError = std::move(error);
}

void MaxSandbox::setCMPDelay(Duration delay) {
  vendor().service()->cmpDelay = std::max(delay, Duration::zero());
}

void MaxSandbox::setInitializationDelay(std::optional<Duration> delay) {
  // A negative delay counts as zero; an absent one is kept, as it means that the start is never
  // answered.
  if (delay) delay = std::max(*delay, Duration::zero());
  vendor().service()->initializationDelay = delay;
}

void MaxSandbox::setSdkConfiguration(ALSdkConfiguration configuration) {
  vendor().service()->sdkConfiguration = std::move(configuration);
}

void MaxSandbox::setConsentFlowUserGeography(ALConsentFlowUserGeography geography) {
  // Touches one field; a later setSdkConfiguration() replaces it along with the rest.
  vendor().service()->sdkConfiguration.consentFlowUserGeography = geography;
}

std::vector<ALSdkInitializationConfiguration> MaxSandbox::initializations() {
  auto run = vendor().run();
  return run ? run->initializations : std::vector<ALSdkInitializationConfiguration>{};
}

void MaxSandbox::failSettings(std::optional<std::string> reason) {
  vendor().service()->settingsFailure = std::move(reason);
}

Json MaxSandbox::extraParameters() {
  auto run = vendor().run();
  return run ? run->extraParameters : Json::object();
}

ALTermsAndPrivacyPolicyFlowSettings MaxSandbox::termsAndPrivacyPolicyFlowSettings() {
  auto run = vendor().run();
  return run ? run->termsAndPrivacy : ALTermsAndPrivacyPolicyFlowSettings{};
}

std::vector<Json> MaxSandbox::trackedEvents() {
  std::vector<Json> events;
  // Events have no list of their own: they are read from the recorder, in the order recorded.
  for (const RecordedCall& call : vendor().recorder().callsNamed("trackEvent")) {
    events.push_back(call.arguments);
  }
  return events;
}

void MaxSandbox::setLoadScript(const std::string& adUnitIdentifier, MaxLoadScript script) {
  // A delay of -1s becomes 0 and the load is answered on the next turn of the main queue. An
  // absent delay stays absent and holds the load for finishPendingLoad().
  if (script.delay) script.delay = std::max(*script.delay, Duration::zero());
  vendor().service()->loadScripts[adUnitIdentifier] = std::move(script);
}

void MaxSandbox::setShowScript(const std::string& adUnitIdentifier, MaxShowScript script) {
  // `hideAfter` needs no clamping here, since onMain() queues a zero or negative delay without a
  // timer.
  vendor().service()->showScripts[adUnitIdentifier] = std::move(script);
}

bool MaxSandbox::finishPendingLoad(const std::string& adUnitIdentifier) {
  // True says that the unit has a live ad, not that a load was waiting; the same goes for the
  // commands below.
  return withLatestAd(adUnitIdentifier, [](MaxFullscreenAd& ad) { ad.finishPendingLoad(); });
}

bool MaxSandbox::fireClick(const std::string& adUnitIdentifier) {
  return withLatestAd(adUnitIdentifier, [](MaxFullscreenAd& ad) { ad.fireClick(); });
}

bool MaxSandbox::fireReward(const std::string& adUnitIdentifier, const MAReward& reward) {
  return withLatestAd(adUnitIdentifier, [&](MaxFullscreenAd& ad) { ad.fireReward(reward); });
}

bool MaxSandbox::fireHide(const std::string& adUnitIdentifier) {
  return withLatestAd(adUnitIdentifier, [](MaxFullscreenAd& ad) { ad.fireHide(); });
}

bool MaxSandbox::firePaidRevenue(const std::string& adUnitIdentifier) {
  return withLatestAd(adUnitIdentifier, [](MaxFullscreenAd& ad) { ad.firePaidRevenue(); });
}

bool MaxSandbox::isShowing(const std::string& adUnitIdentifier) {
  auto ad = latestAd(adUnitIdentifier);
  // A unit without a live ad counts as not showing.
  return ad && ad->isShowing();
}

}  // namespace orvane::platform::vendors::max

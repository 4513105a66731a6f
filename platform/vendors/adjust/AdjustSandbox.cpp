#include "platform/vendors/adjust/AdjustSandbox.h"

#include <functional>
#include <utility>

#include "platform/vendors/adjust/AdjustDelegate.h"
#include "platform/vendors/adjust/AdjustState.h"

namespace orvane::platform::vendors::adjust {

using detail::vendor;

namespace {

// The delegate is the started instance's at the moment of the call, and is asked for again
// when the callback runs, so one that went away in between hears nothing.
void callDelegate(const SandboxDelivery& delivery, const std::string& label,
                  std::function<void(AdjustDelegate&)> call) {
  std::weak_ptr<AdjustDelegate> delegate;
  {
    auto run = vendor().run();
    if (!run || !run->config) return;
    delegate = run->config->delegate;
  }
  vendor().deliverTo(delivery, label, std::move(delegate), std::move(call));
}

}  // namespace

void AdjustSandbox::reset() { vendor().reset(); }

void AdjustSandbox::joinThreads() { vendor().joinThreads(); }

CallRecorder& AdjustSandbox::recorder() { return vendor().recorder(); }

void AdjustSandbox::setAttribution(std::optional<AdjustAttribution> attribution) {
  vendor().service()->attribution = std::move(attribution);
}

void AdjustSandbox::setAdid(std::optional<std::string> adid) {
  vendor().service()->adid = std::move(adid);
}

void AdjustSandbox::setAttributionDelivery(SandboxDelivery delivery) {
  vendor().service()->attributionDelivery = delivery;
}

void AdjustSandbox::setAdidDelivery(SandboxDelivery delivery) {
  vendor().service()->adidDelivery = delivery;
}

void AdjustSandbox::fireAttributionChanged(std::optional<AdjustAttribution> attribution,
                                           SandboxDelivery delivery) {
  setAttribution(attribution);
  callDelegate(delivery, "Adjust attribution changed",
               [attribution = std::move(attribution)](AdjustDelegate& delegate) {
                 delegate.attributionChanged(attribution);
               });
}

void AdjustSandbox::fireEventTrackingSucceeded(AdjustEventSuccess success,
                                               SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust event tracking succeeded",
               [success = std::move(success)](AdjustDelegate& delegate) {
                 delegate.eventTrackingSucceeded(success);
               });
}

void AdjustSandbox::fireEventTrackingFailed(AdjustEventFailure failure, SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust event tracking failed",
               [failure = std::move(failure)](AdjustDelegate& delegate) {
                 delegate.eventTrackingFailed(failure);
               });
}

void AdjustSandbox::fireSessionTrackingSucceeded(AdjustSessionSuccess success,
                                                 SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust session tracking succeeded",
               [success = std::move(success)](AdjustDelegate& delegate) {
                 delegate.sessionTrackingSucceeded(success);
               });
}

void AdjustSandbox::fireSessionTrackingFailed(AdjustSessionFailure failure,
                                              SandboxDelivery delivery) {
  callDelegate(delivery, "Adjust session tracking failed",
               [failure = std::move(failure)](AdjustDelegate& delegate) {
                 delegate.sessionTrackingFailed(failure);
               });
}

std::optional<AdjustConfig> AdjustSandbox::startedConfig() {
  auto run = vendor().run();
  return run ? run->config : std::nullopt;
}

bool AdjustSandbox::isStarted() { return startedConfig().has_value(); }

Json AdjustSandbox::globalPartnerParameters() {
  auto run = vendor().run();
  return run ? run->partnerParameters : Json::object();
}

Json AdjustSandbox::globalCallbackParameters() {
  auto run = vendor().run();
  return run ? run->callbackParameters : Json::object();
}

std::vector<AdjustEvent> AdjustSandbox::trackedEvents() { return vendor().service()->events; }

std::vector<AdjustAdRevenue> AdjustSandbox::trackedAdRevenues() {
  return vendor().service()->adRevenues;
}

}  // namespace orvane::platform::vendors::adjust
